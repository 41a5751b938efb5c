import { useEffect, useState, type ReactNode } from 'react';
import NumberField from './NumberField';
import { CameraSelect, EventTypeOptions, type CameraOption } from './scenarioFields';
import {
  actionTypes,
  addAction,
  changeActionType,
  eventTypeLabel,
  eventTypes,
  moveItem,
  platesFromText,
  removeAt,
  toggleDay,
  toggleEventType,
  weekdays,
  type ActionType,
  type EventType,
  type Scenario,
  type ScenarioPlace,
} from '../lib/scenario';

/** Time zones offered for the schedule; any other IANA name may be typed. */
const kSuggestedTimezones = ['Asia/Vladivostok', 'UTC', 'Europe/Moscow', 'Asia/Yekaterinburg', 'Asia/Novosibirsk'];

export interface ScenarioEditorProps {
  draft: Scenario;
  cameras: readonly CameraOption[];
  /** The refusal to show, and the field it belongs to. */
  error: { place: ScenarioPlace; message: string } | null;
  onChange: (next: Scenario) => void;
}

/** Every field of a scenario, with the server's refusal shown beside the field it concerns. */
export default function ScenarioEditor({ draft, cameras, error, onChange }: ScenarioEditorProps) {
  const errorAt = (place: ScenarioPlace): ReactNode =>
    error?.place === place ? (
      <div className="field-error" role="alert" data-testid={`scenario-error-${place}`}>
        {error.message}
      </div>
    ) : null;
  const invalid = (place: ScenarioPlace) => (error?.place === place ? 'true' : undefined);
  const types = draft.trigger.eventTypes ?? [];
  const schedule = draft.conditions.schedule;
  const days = schedule.days ?? [];
  const actions = draft.actions ?? [];
  const setTrigger = (trigger: Partial<Scenario['trigger']>) => onChange({ ...draft, trigger: { ...draft.trigger, ...trigger } });
  const setConditions = (conditions: Partial<Scenario['conditions']>) =>
    onChange({ ...draft, conditions: { ...draft.conditions, ...conditions } });
  const setSchedule = (next: Partial<Scenario['conditions']['schedule']>) =>
    setConditions({ schedule: { ...schedule, ...next } });

  return (
    <div className="scenario-editor" data-testid="scenario-editor">
      <fieldset>
        <legend>Сценарий</legend>
        <div className="form-grid">
          <label className="wide">
            Название (2–100 символов)
            <input
              value={draft.name}
              aria-invalid={invalid('name')}
              data-testid="scenario-name"
              onChange={(e) => onChange({ ...draft, name: e.target.value })}
            />
          </label>
          <label className="wide">
            Описание (до 600 символов)
            <textarea
              rows={2}
              value={draft.description}
              onChange={(e) => onChange({ ...draft, description: e.target.value })}
            />
          </label>
          <label className="check">
            <input
              type="checkbox"
              checked={draft.enabled}
              data-testid="scenario-enabled"
              onChange={(e) => onChange({ ...draft, enabled: e.target.checked })}
            />
            Включён
          </label>
        </div>
        {errorAt('name')}
        {errorAt('id')}
      </fieldset>

      <fieldset>
        <legend>Камера и объект</legend>
        <div className="form-grid">
          <label>
            Камера
            <CameraSelect
              value={draft.cameraId}
              cameras={cameras}
              invalid={error?.place === 'camera'}
              testId="scenario-camera"
              onChange={(cameraId) => onChange({ ...draft, cameraId })}
            />
          </label>
          <label>
            Зона (пусто: любая)
            <input
              value={draft.zone}
              list="scenario-zones"
              onChange={(e) => onChange({ ...draft, zone: e.target.value })}
            />
            <datalist id="scenario-zones">
              {[...new Set(cameras.map((c) => c.zone))].map((zone) => (
                <option key={zone} value={zone} />
              ))}
            </datalist>
          </label>
          <label>
            ID объекта (пусто: любой)
            <input value={draft.objectId} onChange={(e) => onChange({ ...draft, objectId: e.target.value })} />
          </label>
        </div>
        {errorAt('camera')}
      </fieldset>

      <fieldset>
        <legend>События</legend>
        <div className="form-grid">
          <label>
            Режим
            <select
              value={draft.trigger.mode}
              aria-invalid={invalid('trigger')}
              data-testid="scenario-mode"
              onChange={(e) => setTrigger({ mode: e.target.value as Scenario['trigger']['mode'] })}
            >
              <option value="any">any: любое из событий</option>
              <option value="sequence">sequence: события по порядку</option>
            </select>
          </label>
          <NumberField
            label="Окно последовательности, с (1–3600)"
            value={draft.trigger.withinSeconds}
            min={1}
            max={3600}
            step={1}
            invalid={error?.place === 'trigger'}
            onChange={(withinSeconds) => setTrigger({ withinSeconds })}
          />
        </div>
        {draft.trigger.mode === 'sequence' ? (
          <SequenceTypes types={types} onChange={(eventTypes) => setTrigger({ eventTypes })} />
        ) : (
          <div className="choice-grid" data-testid="scenario-event-types">
            {eventTypes.map((t) => (
              <label key={t.value} className="check">
                <input
                  type="checkbox"
                  checked={types.includes(t.value)}
                  onChange={() => setTrigger({ eventTypes: toggleEventType(types, t.value) })}
                />
                {t.label} <code>{t.value}</code>
              </label>
            ))}
          </div>
        )}
        {errorAt('trigger')}
        {errorAt('eventTypes')}
      </fieldset>

      <fieldset>
        <legend>Условия</legend>
        <div className="form-grid">
          <NumberField
            label="Мин. уверенность (0–1)"
            value={draft.conditions.minConfidence}
            min={0}
            max={1}
            step={0.01}
            invalid={error?.place === 'thresholds'}
            onChange={(minConfidence) => setConditions({ minConfidence })}
          />
          <NumberField
            label="Мин. длительность, с (0–3600)"
            value={draft.conditions.minDurationSeconds}
            min={0}
            max={3600}
            step={1}
            invalid={error?.place === 'thresholds'}
            onChange={(minDurationSeconds) => setConditions({ minDurationSeconds })}
          />
          <NumberField
            label="Пауза повторов, с (0–86400)"
            value={draft.cooldownSeconds}
            min={0}
            max={86400}
            step={1}
            invalid={error?.place === 'thresholds'}
            testId="scenario-cooldown"
            onChange={(cooldownSeconds) => onChange({ ...draft, cooldownSeconds })}
          />
        </div>
        {errorAt('thresholds')}
        <PlatesField
          plates={draft.conditions.plateNumbers ?? []}
          invalid={error?.place === 'plates'}
          onChange={(plateNumbers) => setConditions({ plateNumbers })}
        />
        {errorAt('plates')}
      </fieldset>

      <fieldset>
        <legend>Расписание</legend>
        <label className="check">
          <input type="checkbox" checked={schedule.enabled} onChange={(e) => setSchedule({ enabled: e.target.checked })} />
          Действует только по расписанию
        </label>
        <div className="days" role="group" aria-label="Дни недели">
          {weekdays.map((d) => (
            <label key={d.value} className="check">
              <input
                type="checkbox"
                checked={days.includes(d.value)}
                onChange={() => setSchedule({ days: toggleDay(days, d.value) })}
              />
              {d.label}
            </label>
          ))}
        </div>
        <div className="form-grid">
          <label>
            Начало (ЧЧ:ММ)
            <input
              value={schedule.start}
              placeholder="08:00"
              aria-invalid={invalid('schedule')}
              onChange={(e) => setSchedule({ start: e.target.value })}
            />
          </label>
          <label>
            Конец (ЧЧ:ММ)
            <input
              value={schedule.end}
              placeholder="20:00"
              aria-invalid={invalid('schedule')}
              onChange={(e) => setSchedule({ end: e.target.value })}
            />
          </label>
          <label>
            Часовой пояс IANA
            <input
              value={schedule.timezone}
              list="scenario-timezones"
              aria-invalid={invalid('schedule')}
              onChange={(e) => setSchedule({ timezone: e.target.value })}
            />
            <datalist id="scenario-timezones">
              {kSuggestedTimezones.map((zone) => (
                <option key={zone} value={zone} />
              ))}
            </datalist>
          </label>
        </div>
        <p className="muted note">Конец раньше начала: окно идёт через полночь. Равные начало и конец: весь день.</p>
        {errorAt('schedule')}
      </fieldset>

      <fieldset>
        <legend>Действия</legend>
        <table className="grid actions-table" data-testid="scenario-actions">
          <thead>
            <tr>
              <th>ID</th>
              <th>Действие</th>
              <th>Получатель</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {actions.map((action, i) => (
              <tr key={i}>
                <td>
                  <input
                    value={action.id}
                    aria-label="ID действия"
                    onChange={(e) =>
                      onChange({ ...draft, actions: actions.map((a, j) => (j === i ? { ...a, id: e.target.value } : a)) })
                    }
                  />
                </td>
                <td>
                  <select
                    value={action.type}
                    onChange={(e) => onChange({ ...draft, actions: changeActionType(actions, i, e.target.value as ActionType) })}
                  >
                    {actionTypes.map((t) => (
                      <option key={t.value} value={t.value}>
                        {t.label}
                      </option>
                    ))}
                  </select>
                </td>
                <td>
                  <code>{action.target}</code>
                </td>
                <td>
                  <button
                    type="button"
                    className="secondary"
                    onClick={() => onChange({ ...draft, actions: removeAt(actions, i) })}
                  >
                    Убрать
                  </button>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
        <div className="toolbar">
          <button type="button" className="secondary" onClick={() => onChange({ ...draft, actions: addAction(actions) })}>
            Добавить действие
          </button>
          <span className="muted">Получатели логические и заданы заранее: адресов и секретов нет, ничего не отправляется.</span>
        </div>
        {errorAt('actions')}
        <label className="check">
          <input
            type="checkbox"
            checked={draft.requireReview}
            onChange={(e) => onChange({ ...draft, requireReview: e.target.checked })}
          />
          Перед действиями нужна проверка оператором
        </label>
      </fieldset>
    </div>
  );
}

/** The ordered event types of a sequence: repeats allowed, each movable and removable. */
function SequenceTypes({ types, onChange }: { types: readonly EventType[]; onChange: (types: EventType[]) => void }) {
  const [adding, setAdding] = useState<EventType>(eventTypes[0].value);
  return (
    <div data-testid="scenario-event-types">
      <ol className="sequence">
        {types.map((type, i) => (
          <li key={i}>
            {eventTypeLabel(type)} <code>{type}</code>
            <button type="button" className="secondary small" aria-label="Раньше" onClick={() => onChange(moveItem(types, i, -1))}>
              ↑
            </button>
            <button type="button" className="secondary small" aria-label="Позже" onClick={() => onChange(moveItem(types, i, 1))}>
              ↓
            </button>
            <button type="button" className="secondary small" aria-label="Убрать" onClick={() => onChange(removeAt(types, i))}>
              ✕
            </button>
          </li>
        ))}
      </ol>
      <div className="toolbar">
        <select value={adding} onChange={(e) => setAdding(e.target.value as EventType)} aria-label="Событие для добавления">
          <EventTypeOptions />
        </select>
        <button type="button" className="secondary" onClick={() => onChange([...types, adding])}>
          Добавить в последовательность
        </button>
      </div>
    </div>
  );
}

/** The plate list as text, one plate a line; the typed text is kept while it reads as the same plates. */
function PlatesField({ plates, invalid, onChange }: { plates: readonly string[]; invalid: boolean; onChange: (plates: string[]) => void }) {
  const [text, setText] = useState(plates.join('\n'));
  useEffect(() => {
    setText((typed) => (platesFromText(typed).join('\n') === plates.join('\n') ? typed : plates.join('\n')));
  }, [plates]);
  return (
    <label className="plates">
      Автомобильные номера (по одному в строке; только для события номера)
      <textarea
        rows={2}
        value={text}
        aria-invalid={invalid ? 'true' : undefined}
        onChange={(e) => {
          setText(e.target.value);
          onChange(platesFromText(e.target.value));
        }}
      />
    </label>
  );
}
