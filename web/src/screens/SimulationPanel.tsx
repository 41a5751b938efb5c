import type { components } from '../api/schema';
import NumberField from './NumberField';
import { kindLabel, objectClasses, sampleRanges, type DrawnZone, type MotionSample } from '../lib/recording';

/** The server's decision on a motion sample. */
export type MotionDecision = components['schemas']['MotionDecision'];

const coordinate = new Intl.NumberFormat('ru-RU', { maximumFractionDigits: 4 });

export interface SimulationPanelProps {
  sample: MotionSample;
  decision: MotionDecision | null;
  zones: readonly DrawnZone[];
  busy: boolean;
  error: string | null;
  onSample: (sample: MotionSample) => void;
  onSimulate: () => void;
}

/** The motion sample to try against the unsaved settings, and the server's decision. */
export default function SimulationPanel({ sample, decision, zones, busy, error, onSample, onSimulate }: SimulationPanelProps) {
  const zoneName = (id: string) => {
    const zone = zones.find((z) => z.id === id);
    return zone ? `${zone.name} (${kindLabel(zone.kind)})` : id;
  };
  return (
    <div className="panel" data-testid="simulation">
      <h2>Проверка движения</h2>
      <p className="muted">
        Точка: {coordinate.format(sample.point.x)} × {coordinate.format(sample.point.y)}. Проверяются текущие, ещё не
        сохранённые настройки.
      </p>
      <div className="settings-numbers">
        <label>
          Объект
          <select
            value={sample.objectClass}
            data-testid="sample-class"
            onChange={(e) => onSample({ ...sample, objectClass: e.target.value as MotionSample['objectClass'] })}
          >
            {objectClasses.map((c) => (
              <option key={c.value} value={c.value}>
                {c.label}
              </option>
            ))}
          </select>
        </label>
        <NumberField
          label="Уверенность (0–1)"
          value={sample.confidence}
          {...sampleRanges.confidence}
          testId="sample-confidence"
          onChange={(confidence) => onSample({ ...sample, confidence })}
        />
        <NumberField
          label="Доля движения, % (0–100)"
          value={sample.motionPercent}
          {...sampleRanges.motionPercent}
          testId="sample-motion"
          onChange={(motionPercent) => onSample({ ...sample, motionPercent })}
        />
        <NumberField
          label="Длительность, мс (0–3600000)"
          value={sample.durationMs}
          {...sampleRanges.durationMs}
          testId="sample-duration"
          onChange={(durationMs) => onSample({ ...sample, durationMs })}
        />
      </div>
      <label className="check">
        <input
          type="checkbox"
          checked={sample.vegetationDetected}
          onChange={(e) => onSample({ ...sample, vegetationDetected: e.target.checked })}
        />
        Обнаружена растительность
      </label>
      <div className="toolbar">
        <button type="button" onClick={onSimulate} disabled={busy} data-testid="simulate-motion">
          {busy ? 'Проверка…' : 'Проверить'}
        </button>
      </div>
      {error && (
        <div className="field-error" role="alert" data-testid="simulate-error">
          {error}
        </div>
      )}
      {decision && (
        <div className={`decision ${decision.wouldRecord ? 'records' : 'idle'}`} data-testid="decision">
          <div>
            <span className={`badge ${decision.wouldRecord ? 'ok' : 'bad'}`}>
              {decision.wouldRecord ? 'Запись начнётся' : 'Запись не начнётся'}
            </span>{' '}
            <code data-testid="decision-reason">{decision.reason}</code>
          </div>
          <p data-testid="decision-message">{decision.message}</p>
          <p className="muted">
            Зоны с точкой:{' '}
            {decision.matchedZones.length === 0 ? 'нет' : decision.matchedZones.map(zoneName).join(', ')}
          </p>
          <p className="muted">Симуляция: ничего не записывается.</p>
        </div>
      )}
    </div>
  );
}
