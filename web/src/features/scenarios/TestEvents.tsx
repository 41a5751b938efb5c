import NumberField from '../../lib/NumberField';
import { CameraSelect, EventTypeOptions, type CameraOption } from './scenarioFields';
import {
  joinTimestamp,
  kScenarioLimits,
  nextTestEvent,
  removeAt,
  shiftTimestamp,
  splitTimestamp,
  type Scenario,
  type TestEvent,
} from './scenario';

/** Zone designators offered for event times; any other ±HH:MM may be typed. */
const kSuggestedOffsets = ['+10:00', 'Z', '+03:00', '+00:00', '-05:00'];

export interface TestEventsProps {
  scenario: Scenario;
  events: readonly TestEvent[];
  cameras: readonly CameraOption[];
  onChange: (events: TestEvent[]) => void;
}

/** The batch of test events for a simulation: one editable row per event. */
export default function TestEvents({ scenario, events, cameras, onChange }: TestEventsProps) {
  const update = (index: number, patch: Partial<TestEvent>) =>
    onChange(events.map((e, i) => (i === index ? { ...e, ...patch } : e)));
  return (
    <div className="test-events">
      <ol className="event-list" data-testid="test-events">
        {events.map((event, i) => {
          const time = splitTimestamp(event.occurredAt);
          return (
            <li key={i} className="event-card">
              <div className="event-grid">
                <label>
                  ID
                  <input value={event.id} onChange={(e) => update(i, { id: e.target.value })} />
                </label>
                <label>
                  Тип
                  <select value={event.type} onChange={(e) => update(i, { type: e.target.value as TestEvent['type'] })}>
                    <EventTypeOptions />
                  </select>
                </label>
                <label>
                  Камера
                  <CameraSelect value={event.cameraId} cameras={cameras} onChange={(cameraId) => update(i, { cameraId })} />
                </label>
                <label>
                  Зона
                  <input value={event.zone} onChange={(e) => update(i, { zone: e.target.value })} />
                </label>
                <label>
                  Объект
                  <input value={event.objectId} onChange={(e) => update(i, { objectId: e.target.value })} />
                </label>
                <label>
                  Трек
                  <input value={event.trackId} onChange={(e) => update(i, { trackId: e.target.value })} />
                </label>
                <label className="time">
                  Время (местное)
                  <input
                    value={time.local}
                    placeholder="2026-10-24T10:00:00"
                    data-testid="event-time"
                    onChange={(e) => update(i, { occurredAt: joinTimestamp(e.target.value, time.designator) })}
                  />
                </label>
                <label>
                  Смещение
                  <input
                    value={time.designator}
                    list="event-offsets"
                    placeholder="+10:00"
                    onChange={(e) => update(i, { occurredAt: joinTimestamp(time.local, e.target.value) })}
                  />
                </label>
                <NumberField label="Уверенность" value={event.confidence} {...kScenarioLimits.eventConfidence} step={0.01} onChange={(confidence) => update(i, { confidence })} />
                <NumberField label="Длительность, с" value={event.durationSeconds} {...kScenarioLimits.eventDurationSeconds} step={1} onChange={(durationSeconds) => update(i, { durationSeconds })} />
                <label>
                  Номер
                  <input value={event.plate ?? ''} onChange={(e) => update(i, { plate: e.target.value === '' ? undefined : e.target.value })} />
                </label>
              </div>
              <div className="event-tools">
                <span className="muted event-time">{event.occurredAt}</span>
                <button
                  type="button"
                  className="secondary small"
                  onClick={() => update(i, { occurredAt: shiftTimestamp(event.occurredAt, -10) ?? event.occurredAt })}
                >
                  −10 с
                </button>
                <button
                  type="button"
                  className="secondary small"
                  onClick={() => update(i, { occurredAt: shiftTimestamp(event.occurredAt, 10) ?? event.occurredAt })}
                >
                  +10 с
                </button>
                <button type="button" className="secondary small" aria-label={`Убрать событие ${event.id}`} onClick={() => onChange(removeAt(events, i))}>
                  Убрать
                </button>
              </div>
            </li>
          );
        })}
      </ol>
      <datalist id="event-offsets">
        {kSuggestedOffsets.map((o) => (
          <option key={o} value={o} />
        ))}
      </datalist>
      {events.length === 0 && <p className="muted">Событий нет: добавьте хотя бы одно.</p>}
      <div className="toolbar">
        <button type="button" className="secondary" data-testid="add-event" onClick={() => onChange([...events, nextTestEvent(scenario, events)])}>
          Добавить событие
        </button>
        <button
          type="button"
          className="secondary"
          disabled={events.length === 0}
          data-testid="clear-events"
          onClick={() => window.confirm(`Удалить все тестовые события (${events.length})?`) && onChange([])}
        >
          Очистить
        </button>
      </div>
    </div>
  );
}
