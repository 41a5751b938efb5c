// A revision conflict, field by field. The operator's draft was made from one
// stored version (the base); meanwhile another version was stored. The
// operator sees what changed in the stored version and in the draft, and may
// re-apply the draft onto the new version: every field the draft changed
// takes the draft's value, every other field the new stored value.

import { actionTypes, eventTypeLabel, weekdays, type Scenario } from './scenario';

/** Where a field lives in a scenario, as a path of member names. */
type FieldPath = readonly string[];

/** One field of a scenario that a conflict compares. */
export interface ScenarioField {
  path: FieldPath;
  label: string;
}

/** The fields compared, in the order of the editor. */
export const scenarioFields: readonly ScenarioField[] = [
  { path: ['name'], label: 'Название' },
  { path: ['description'], label: 'Описание' },
  { path: ['enabled'], label: 'Включён' },
  { path: ['cameraId'], label: 'Камера' },
  { path: ['zone'], label: 'Зона' },
  { path: ['objectId'], label: 'ID объекта' },
  { path: ['trigger', 'mode'], label: 'Режим событий' },
  { path: ['trigger', 'eventTypes'], label: 'События' },
  { path: ['trigger', 'withinSeconds'], label: 'Окно последовательности, с' },
  { path: ['conditions', 'minConfidence'], label: 'Мин. уверенность' },
  { path: ['conditions', 'minDurationSeconds'], label: 'Мин. длительность, с' },
  { path: ['cooldownSeconds'], label: 'Пауза повторов, с' },
  { path: ['conditions', 'plateNumbers'], label: 'Автомобильные номера' },
  { path: ['conditions', 'schedule', 'enabled'], label: 'Только по расписанию' },
  { path: ['conditions', 'schedule', 'days'], label: 'Дни расписания' },
  { path: ['conditions', 'schedule', 'start'], label: 'Начало' },
  { path: ['conditions', 'schedule', 'end'], label: 'Конец' },
  { path: ['conditions', 'schedule', 'timezone'], label: 'Часовой пояс' },
  { path: ['actions'], label: 'Действия' },
  { path: ['requireReview'], label: 'Проверка оператором' },
];

/** valueAt reads the value of a field of a scenario by its path. */
export function valueAt(scenario: Scenario, path: FieldPath): unknown {
  let value: unknown = scenario;
  for (const key of path) value = value !== null && typeof value === 'object' ? (value as Record<string, unknown>)[key] : undefined;
  return value;
}

function same(a: unknown, b: unknown): boolean {
  return JSON.stringify(a ?? null) === JSON.stringify(b ?? null);
}

/** One row of the comparison: the field, its value in each version, and who changed it. */
export interface FieldChange {
  field: ScenarioField;
  base: unknown;
  stored: unknown;
  draft: unknown;
  /** Changed in the stored version since the draft was opened. */
  storedChanged: boolean;
  /** Changed by the operator in the draft. */
  draftChanged: boolean;
}

/** compareVersions lists the fields that the new stored version or the draft changed, relative to the base. */
export function compareVersions(base: Scenario, stored: Scenario, draft: Scenario): FieldChange[] {
  const changes: FieldChange[] = [];
  for (const field of scenarioFields) {
    const values = { base: valueAt(base, field.path), stored: valueAt(stored, field.path), draft: valueAt(draft, field.path) };
    const storedChanged = !same(values.base, values.stored);
    const draftChanged = !same(values.base, values.draft);
    if (storedChanged || draftChanged) changes.push({ field, ...values, storedChanged, draftChanged });
  }
  return changes;
}

/**
 * reapplyDraft puts the operator's changes onto the new stored version: a
 * field the draft changed keeps the draft's value (also where the stored
 * version changed it too), every other field takes the stored value. The
 * result carries the stored revision, so that it may be saved.
 */
export function reapplyDraft(base: Scenario, stored: Scenario, draft: Scenario): Scenario {
  const next = structuredClone(stored) as unknown as Record<string, unknown>;
  for (const field of scenarioFields) {
    const mine = valueAt(draft, field.path);
    if (same(valueAt(base, field.path), mine)) continue;
    let holder = next;
    for (const key of field.path.slice(0, -1)) {
      if (holder[key] === null || typeof holder[key] !== 'object') holder[key] = {};
      holder = holder[key] as Record<string, unknown>;
    }
    holder[field.path[field.path.length - 1]] = structuredClone(mine);
  }
  return next as unknown as Scenario;
}

/** describeValue writes a field's value for the operator: labels instead of codes, «да»/«нет», lists joined. */
export function describeValue(path: FieldPath, value: unknown, cameraName: (id: string) => string): string {
  const key = path.join('.');
  if (value === undefined || value === null || value === '') return '—';
  if (typeof value === 'boolean') return value ? 'да' : 'нет';
  switch (key) {
    case 'cameraId':
      return cameraName(String(value));
    case 'trigger.mode':
      return value === 'sequence' ? 'события по порядку' : 'любое из событий';
    case 'trigger.eventTypes':
      return (value as string[]).map(eventTypeLabel).join(', ') || '—';
    case 'conditions.schedule.days': {
      const days = value as number[];
      return weekdays.filter((d) => days.includes(d.value)).map((d) => d.label).join(', ') || '—';
    }
    case 'actions':
      return (
        (value as { id: string; type: string }[])
          .map((a) => `${actionTypes.find((t) => t.value === a.type)?.label ?? a.type} (${a.id})`)
          .join(', ') || '—'
      );
  }
  if (Array.isArray(value)) return value.join(', ') || '—';
  if (typeof value === 'number') return new Intl.NumberFormat('ru-RU', { maximumFractionDigits: 4 }).format(value);
  return String(value);
}
