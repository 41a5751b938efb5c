// The larger fieldsets of the scenario editor, each a small component.
import { useEffect, useState, type ReactNode } from 'react';
import { EventTypeOptions } from './scenarioFields';
import {
  actionTargetLabel,
  actionTypes,
  addAction,
  changeActionType,
  eventTypeLabel,
  eventTypes,
  moveItem,
  platesFromText,
  removeAt,
  toggleDay,
  weekdays,
  type Action,
  type ActionType,
  type EventType,
  type Scenario,
} from './scenario';

/** Time zones offered for the schedule; any other IANA name may be typed. */
const kSuggestedTimezones = ['Asia/Vladivostok', 'UTC', 'Europe/Moscow', 'Asia/Yekaterinburg', 'Asia/Novosibirsk'];

/** The ordered event types of a sequence: repeats allowed, each movable and removable. */
export function SequenceTypes({ types, onChange }: { types: readonly EventType[]; onChange: (types: EventType[]) => void }) {
  const [adding, setAdding] = useState<EventType>(eventTypes[0].value);
  return (
    <div data-testid="scenario-event-types">
      <ol className="sequence">
        {types.map((type, i) => (
          <li key={i} data-type={type}>
            {eventTypeLabel(type)}
            <button type="button" className="secondary small" aria-label={`${eventTypeLabel(type)}: раньше`} onClick={() => onChange(moveItem(types, i, -1))}>
              ↑
            </button>
            <button type="button" className="secondary small" aria-label={`${eventTypeLabel(type)}: позже`} onClick={() => onChange(moveItem(types, i, 1))}>
              ↓
            </button>
            <button type="button" className="secondary small" aria-label={`${eventTypeLabel(type)}: убрать`} onClick={() => onChange(removeAt(types, i))}>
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
export function PlatesField({ plates, invalid, onChange }: { plates: readonly string[]; invalid: boolean; onChange: (plates: string[]) => void }) {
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

export interface ScheduleFieldsProps {
  schedule: Scenario['conditions']['schedule'];
  invalid: boolean;
  error: ReactNode;
  onChange: (next: Partial<Scenario['conditions']['schedule']>) => void;
}

/** The weekly window: on or off, the days, the start and end, the time zone. */
export function ScheduleFields({ schedule, invalid, error, onChange }: ScheduleFieldsProps) {
  const days = schedule.days ?? [];
  const marked = invalid ? 'true' : undefined;
  return (
    <fieldset>
      <legend>Расписание</legend>
      <label className="check">
        <input type="checkbox" checked={schedule.enabled} onChange={(e) => onChange({ enabled: e.target.checked })} />
        Действует только по расписанию
      </label>
      <div className="days" role="group" aria-label="Дни недели">
        {weekdays.map((d) => (
          <label key={d.value} className="check">
            <input type="checkbox" checked={days.includes(d.value)} onChange={() => onChange({ days: toggleDay(days, d.value) })} />
            {d.label}
          </label>
        ))}
      </div>
      <div className="form-grid">
        <label>
          Начало (ЧЧ:ММ)
          <input value={schedule.start} placeholder="08:00" aria-invalid={marked} onChange={(e) => onChange({ start: e.target.value })} />
        </label>
        <label>
          Конец (ЧЧ:ММ)
          <input value={schedule.end} placeholder="20:00" aria-invalid={marked} onChange={(e) => onChange({ end: e.target.value })} />
        </label>
        <label>
          Часовой пояс IANA
          <input value={schedule.timezone} list="scenario-timezones" aria-invalid={marked} onChange={(e) => onChange({ timezone: e.target.value })} />
          <datalist id="scenario-timezones">
            {kSuggestedTimezones.map((zone) => (
              <option key={zone} value={zone} />
            ))}
          </datalist>
        </label>
      </div>
      <p className="muted note">Конец раньше начала: окно идёт через полночь. Равные начало и конец: весь день.</p>
      {error}
    </fieldset>
  );
}

/** The planned actions: an id, a type and the fixed recipient of that type, one row each. */
export function ActionsTable({ actions, onChange }: { actions: readonly Action[]; onChange: (actions: Action[]) => void }) {
  return (
    <>
      <div className="table-scroll">
        <table className="grid actions-table" data-testid="scenario-actions">
          <caption className="visually-hidden">Действия сценария</caption>
          <thead>
            <tr>
              <th scope="col">ID</th>
              <th scope="col">Действие</th>
              <th scope="col">Получатель</th>
              <th scope="col">
                <span className="visually-hidden">Убрать</span>
              </th>
            </tr>
          </thead>
          <tbody>
            {actions.map((action, i) => (
              <tr key={i}>
                <td>
                  <input
                    value={action.id}
                    aria-label={`ID действия ${i + 1}`}
                    onChange={(e) => onChange(actions.map((a, j) => (j === i ? { ...a, id: e.target.value } : a)))}
                  />
                </td>
                <td>
                  <select
                    value={action.type}
                    aria-label={`Тип действия ${i + 1}`}
                    onChange={(e) => onChange(changeActionType(actions, i, e.target.value as ActionType))}
                  >
                    {actionTypes.map((t) => (
                      <option key={t.value} value={t.value}>
                        {t.label}
                      </option>
                    ))}
                  </select>
                </td>
                <td data-target={action.target}>{actionTargetLabel(action.target)}</td>
                <td>
                  <button type="button" className="secondary" aria-label={`Убрать действие ${i + 1}`} onClick={() => onChange(removeAt(actions, i))}>
                    Убрать
                  </button>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      <div className="toolbar">
        <button type="button" className="secondary" onClick={() => onChange(addAction(actions))}>
          Добавить действие
        </button>
        <span className="muted">Получатели логические и заданы заранее: адресов и секретов нет, ничего не отправляется.</span>
      </div>
    </>
  );
}
