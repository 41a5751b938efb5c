// Form logic of the scenario workbench: vocabularies with labels, drafts made
// from templates, editing of event types, actions, days and plates, the test
// event builder's time arithmetic, and where a refusal message belongs.

import type { components } from '../../api/schema';
import { countRange, lengthRange, schemaLimits, span, valueRange } from '../../lib/limits';

/** A scenario as the server stores it. */
export type Scenario = components['schemas']['Scenario'];

/** A scenario action: its type and the one recipient that type may have. */
export type Action = components['schemas']['ScenarioAction'];

/** A test event for a simulation. */
export type TestEvent = components['schemas']['ScenarioEvent'];

/** The event types that scenarios and test events may name. */
export type EventType = TestEvent['type'];

/** The action types. */
export type ActionType = Action['type'];

/** The event types scenarios and test events may use, with their labels. */
export const eventTypes = [
  { value: 'smoke', label: 'Дым' },
  { value: 'fire', label: 'Огонь' },
  { value: 'fight_candidate', label: 'Возможная драка' },
  { value: 'license_plate', label: 'Автомобильный номер' },
  { value: 'person_running', label: 'Бег' },
  { value: 'person_dancing', label: 'Танцы' },
  { value: 'person_near_object', label: 'Человек у объекта' },
  { value: 'person_touching_object', label: 'Касание объекта' },
  { value: 'object_moved', label: 'Объект перемещён' },
  { value: 'object_removed', label: 'Объект исчез' },
  { value: 'suspected_theft', label: 'Подозрение на кражу' },
] as const;

/** The action types with their fixed recipients and labels. */
export const actionTypes = [
  { value: 'alarm', target: 'control-room', label: 'Тревога на пульт' },
  { value: 'push', target: 'ops-mobile', label: 'Push дежурному' },
  { value: 'telegram', target: 'security-telegram', label: 'Telegram охране' },
  { value: 'whatsapp', target: 'security-whatsapp', label: 'WhatsApp охране' },
  { value: 'siren', target: 'siren-01', label: 'Сирена' },
  { value: 'device_on', target: 'relay-01', label: 'Включить реле' },
  { value: 'device_off', target: 'relay-01', label: 'Выключить реле' },
] as const;

/** The fixed recipients of actions, named for the operator. */
export const actionTargets: Readonly<Record<string, string>> = {
  'control-room': 'Пульт охраны',
  'ops-mobile': 'Телефон дежурного',
  'security-telegram': 'Чат охраны в Telegram',
  'security-whatsapp': 'Чат охраны в WhatsApp',
  'siren-01': 'Сирена 1',
  'relay-01': 'Реле 1',
};

/** actionTargetLabel names an action's recipient; an unknown one gets a neutral name. */
export function actionTargetLabel(target: string): string {
  return actionTargets[target] ?? 'Получатель по умолчанию';
}

/** actionTypeLabel names an action type; an unknown one gets a neutral name. */
export function actionTypeLabel(type: string): string {
  return actionTypes.find((t) => t.value === type)?.label ?? 'Действие';
}

/** The trigger modes with their labels. */
export const triggerModes = [
  { value: 'any', label: 'Любое из событий' },
  { value: 'sequence', label: 'События по порядку' },
] as const;

/** Weekdays in the order of a Russian week; the value is the server's number, 0 for Sunday. */
export const weekdays = [
  { value: 1, label: 'Пн' },
  { value: 2, label: 'Вт' },
  { value: 3, label: 'Ср' },
  { value: 4, label: 'Чт' },
  { value: 5, label: 'Пт' },
  { value: 6, label: 'Сб' },
  { value: 0, label: 'Вс' },
] as const;

/** The run dispositions with their labels. */
export const dispositions: Readonly<Record<string, string>> = {
  planned: 'План построен',
  review_required: 'Нужна проверка оператором',
  cooldown: 'Повтор подавлен паузой',
  no_match: 'Нет совпадения',
  inactive: 'Сценарий выключен',
};

/** The planned action statuses with their labels. */
export const actionStatuses: Readonly<Record<string, string>> = {
  simulated: 'смоделировано',
  awaiting_review: 'ждёт проверки',
  suppressed: 'подавлено',
};

/** eventTypeLabel gives the label of an event type, or the type itself when unknown. */
export function eventTypeLabel(type: string): string {
  return eventTypes.find((t) => t.value === type)?.label ?? type;
}

/** actionTarget gives the one recipient an action type may have. */
export function actionTarget(type: ActionType): Action['target'] {
  return actionTypes.find((t) => t.value === type)!.target;
}

/** blankScenario is a new scenario for a camera: smoke or fire, an alarm, no schedule. */
export function blankScenario(cameraId: string): Scenario {
  return {
    id: '',
    revision: 0,
    name: '',
    description: '',
    enabled: true,
    cameraId,
    zone: '',
    objectId: '',
    trigger: { mode: 'any', eventTypes: ['smoke', 'fire'], withinSeconds: 30 },
    conditions: {
      minConfidence: 0.85,
      minDurationSeconds: 2,
      plateNumbers: [],
      schedule: {
        enabled: false,
        days: [0, 1, 2, 3, 4, 5, 6],
        start: '00:00',
        end: '00:00',
        timezone: 'Asia/Vladivostok',
      },
    },
    actions: [{ id: 'action-1', type: 'alarm', target: 'control-room' }],
    cooldownSeconds: 60,
    requireReview: false,
  };
}

/** fromTemplate turns a template into a new scenario to save: no id, revision 0, its own copies of every list. */
export function fromTemplate(template: Scenario): Scenario {
  const copy = structuredClone(template);
  return { ...copy, id: '', revision: 0 };
}

/** toggleEventType adds a type that the list lacks or removes every occurrence of one it has. */
export function toggleEventType<T extends string>(types: readonly T[], type: T): T[] {
  return types.includes(type) ? types.filter((t) => t !== type) : [...types, type];
}

/** moveItem moves the entry at index one place earlier (step -1) or later (step 1); out of range, nothing moves. */
export function moveItem<T>(items: readonly T[], index: number, step: -1 | 1): T[] {
  const to = index + step;
  const next = items.slice();
  if (index < 0 || index >= items.length || to < 0 || to >= items.length) return next;
  [next[index], next[to]] = [next[to], next[index]];
  return next;
}

/** removeAt returns the list without its entry at index. */
export function removeAt<T>(items: readonly T[], index: number): T[] {
  return items.filter((_, i) => i !== index);
}

/** nextId returns the first of prefix1, prefix2, … that no item uses yet. */
export function nextId(items: readonly { id: string }[], prefix: string): string {
  const used = new Set(items.map((i) => i.id));
  for (let n = 1; ; n++) {
    if (!used.has(`${prefix}${n}`)) return `${prefix}${n}`;
  }
}

/** addAction appends an action of the first type the scenario lacks, with its fixed recipient. */
export function addAction(actions: readonly Action[]): Action[] {
  const type = actionTypes.find((t) => !actions.some((a) => a.type === t.value)) ?? actionTypes[0];
  return [...actions, { id: nextId(actions, 'action-'), type: type.value, target: type.target }];
}

/** changeActionType gives an action another type and, with it, that type's recipient. */
export function changeActionType(actions: readonly Action[], index: number, type: ActionType): Action[] {
  return actions.map((a, i) => (i === index ? { ...a, type, target: actionTarget(type) } : a));
}

/** toggleDay adds or removes a weekday, keeping the days in ascending order. */
export function toggleDay(days: readonly number[], day: number): number[] {
  const next = days.includes(day) ? days.filter((d) => d !== day) : [...days, day];
  return next.sort((a, b) => a - b);
}

/** platesFromText reads plates typed one a line or separated by commas or semicolons. */
export function platesFromText(text: string): string[] {
  return text
    .split(/[\n,;]/)
    .map((p) => p.trim())
    .filter((p) => p !== '');
}

const timestampPattern = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(\.\d+)?(Z|[+-]\d{2}:\d{2})$/i;

const pad = (n: number, width = 2) => String(n).padStart(width, '0');

/**
 * shiftTimestamp adds seconds to an RFC 3339 time and writes it in the same
 * offset, keeping the fraction; null when the text is not such a time.
 */
export function shiftTimestamp(text: string, seconds: number): string | null {
  const m = timestampPattern.exec(text.trim());
  if (m === null) return null;
  const [, year, month, day, hour, minute, second, fraction = '', designator] = m;
  // Clock arithmetic on the local reading: the offset is kept as written.
  const local = Date.UTC(+year, +month - 1, +day, +hour, +minute, +second) + Math.round(seconds * 1000);
  const t = new Date(local);
  return (
    `${pad(t.getUTCFullYear(), 4)}-${pad(t.getUTCMonth() + 1)}-${pad(t.getUTCDate())}` +
    `T${pad(t.getUTCHours())}:${pad(t.getUTCMinutes())}:${pad(t.getUTCSeconds())}${fraction}` +
    designator
  );
}

/** joinTimestamp writes a local date and time (YYYY-MM-DDTHH:MM[:SS]) with a zone designator as RFC 3339. */
export function joinTimestamp(local: string, designator: string): string {
  const withSeconds = /T\d{2}:\d{2}$/.test(local) ? `${local}:00` : local;
  return `${withSeconds}${designator}`;
}

/** splitTimestamp parts an RFC 3339 time into its local part and its zone designator, for the form's two fields. */
export function splitTimestamp(text: string): { local: string; designator: string } {
  const m = /^(.*?)(Z|[+-]\d{2}:\d{2})$/i.exec(text.trim());
  return m === null ? { local: text, designator: '' } : { local: m[1], designator: m[2] };
}

/** The demo day's morning, where the first test event of a batch is placed. */
export const kFirstEventTime = '2026-10-24T10:00:00+10:00';

/** kEventStepSeconds is how much later a new test event comes than the one before it. */
export const kEventStepSeconds = 10;

/**
 * nextTestEvent makes a test event that the scenario would accept: its first
 * event type (or the next one of a sequence), its camera, zone and object, a
 * confidence and duration above its floors, the first plate, a time after the
 * previous event.
 */
export function nextTestEvent(scenario: Scenario, events: readonly TestEvent[]): TestEvent {
  const types = scenario.trigger.eventTypes ?? [];
  const previous = events.at(-1);
  const type =
    scenario.trigger.mode === 'sequence' ? types[events.length % Math.max(1, types.length)] : types[0];
  const event: TestEvent = {
    id: nextId(events, 'event-'),
    type: type ?? eventTypes[0].value,
    cameraId: scenario.cameraId,
    zone: scenario.zone,
    objectId: scenario.objectId,
    trackId: previous?.trackId || 'track-1',
    occurredAt:
      previous === undefined
        ? kFirstEventTime
        : (shiftTimestamp(previous.occurredAt, kEventStepSeconds) ?? previous.occurredAt),
    confidence: Math.max(0.9, scenario.conditions.minConfidence),
    durationSeconds: Math.max(3, scenario.conditions.minDurationSeconds),
  };
  const plate = scenario.conditions.plateNumbers?.[0];
  if (event.type === 'license_plate' && plate) event.plate = plate;
  return event;
}

/** The fields of the scenario form that a refusal message can concern. */
export type ScenarioPlace =
  | 'name'
  | 'id'
  | 'camera'
  | 'trigger'
  | 'eventTypes'
  | 'thresholds'
  | 'plates'
  | 'schedule'
  | 'actions'
  | 'events'
  | 'form';

const scenario = schemaLimits.Scenario;
const conditions = schemaLimits.ScenarioConditions;
const testEvent = schemaLimits.ScenarioEvent;

/** The limits of a scenario and its test events, as the server validates them. */
export const kScenarioLimits = {
  name: lengthRange(scenario.name),
  description: lengthRange(scenario.description),
  zone: lengthRange(scenario.zone),
  objectId: lengthRange(scenario.objectId),
  eventTypes: countRange(schemaLimits.ScenarioTrigger.eventTypes),
  withinSeconds: valueRange(schemaLimits.ScenarioTrigger.withinSeconds),
  minConfidence: valueRange(conditions.minConfidence),
  minDurationSeconds: valueRange(conditions.minDurationSeconds),
  cooldownSeconds: valueRange(scenario.cooldownSeconds),
  plates: countRange(conditions.plateNumbers),
  plate: lengthRange(conditions.plateNumbers.items),
  weekday: valueRange(schemaLimits.ScenarioSchedule.days.items),
  actions: countRange(scenario.actions),
  testEvents: countRange(schemaLimits.ScenarioSimulationRequest.events),
  eventDurationSeconds: valueRange(testEvent.durationSeconds),
  eventConfidence: valueRange(testEvent.confidence),
} as const;

// The server's refusal texts of scenarios and test events, by the field they concern.
const scenarioMessagePlaces: ReadonlyMap<string, ScenarioPlace> = new Map([
  [
    `Название: ${span(kScenarioLimits.name)} символов, описание: до ${kScenarioLimits.description.max}, зона и объект: до ${kScenarioLimits.zone.max}; управляющие символы запрещены.`,
    'name',
  ],
  ['Недопустимые ID или версия сценария.', 'id'],
  ['Выберите существующую камеру.', 'camera'],
  ['Режим события: any или sequence.', 'trigger'],
  [`Выберите ${span(kScenarioLimits.eventTypes)} событий и окно ${span(kScenarioLimits.withinSeconds)} секунд.`, 'trigger'],
  ['Для последовательности нужны минимум два события и конкретный объект.', 'trigger'],
  ['Неизвестный или повторный тип события.', 'eventTypes'],
  [
    `Порог: ${span(kScenarioLimits.minConfidence)}, длительность: ${span(kScenarioLimits.minDurationSeconds)} секунд, пауза повторов: ${span(kScenarioLimits.cooldownSeconds)} секунд.`,
    'thresholds',
  ],
  [`Допускается не более ${kScenarioLimits.plates.max} автомобильных номеров.`, 'plates'],
  [`Автомобильный номер должен содержать ${span(kScenarioLimits.plate)} символов после нормализации.`, 'plates'],
  ['Список номеров применяется только к событию распознавания номера.', 'plates'],
  ['Укажите явную временную зону IANA.', 'schedule'],
  ['Временная зона IANA не найдена.', 'schedule'],
  ['Начало расписания должно быть HH:mm.', 'schedule'],
  ['Конец расписания должен быть HH:mm.', 'schedule'],
  ['Выберите дни расписания.', 'schedule'],
  [`Дни расписания: уникальные числа ${span(kScenarioLimits.weekday)}.`, 'schedule'],
  [`Добавьте ${span(kScenarioLimits.actions)} действий.`, 'actions'],
  [
    'Недопустимое или повторное действие. Разрешены только заданные логические получатели без адресов и секретов.',
    'actions',
  ],
  ['Нельзя одновременно включить и выключить одно устройство.', 'actions'],
  [`Для проверки требуется ${span(kScenarioLimits.testEvents)} тестовых события.`, 'events'],
  ['ID тестовых событий должны быть уникальны.', 'events'],
  ['Неизвестные тип события или камера.', 'events'],
  ['Слишком длинные либо недопустимые поля тестового события.', 'events'],
  ['Время события должно быть RFC3339 с часовым поясом, 2000–2100 год.', 'events'],
  ['Недопустимые порог или длительность тестового события.', 'events'],
]);

/** scenarioMessagePlace tells which field of the workbench a refusal message of the server concerns. */
export function scenarioMessagePlace(message: string): ScenarioPlace {
  return scenarioMessagePlaces.get(message) ?? 'form';
}
