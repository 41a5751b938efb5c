import NumberField from '../../lib/NumberField';
import { span } from '../../lib/limits';
import { kindLabel, objectClasses, sampleRanges, type DrawnZone, type MotionSample } from './recording';
import { reasonLabel, zonesNote, type MotionDecision } from './recordingEditor';

const coordinate = new Intl.NumberFormat('ru-RU', { maximumFractionDigits: 4 });

/** The verdict in one line: whether recording would start, and why, in words. */
export function Verdict({ decision, testId }: { decision: MotionDecision; testId?: string }) {
  return (
    <div className={`verdict ${decision.wouldRecord ? 'records' : 'idle'}`} data-testid={testId} data-reason={decision.reason}>
      <span className={`badge ${decision.wouldRecord ? 'ok' : 'bad'}`}>
        {decision.wouldRecord ? 'Запись начнётся' : 'Запись не начнётся'}
      </span>{' '}
      <strong>{reasonLabel(decision.reason)}</strong>
    </div>
  );
}

export interface SimulationPanelProps {
  sample: MotionSample;
  decision: MotionDecision | null;
  /** The mode of the settings the decision was made for. */
  mode: string;
  zones: readonly DrawnZone[];
  busy: boolean;
  error: string | null;
  onSample: (sample: MotionSample) => void;
  onSimulate: () => void;
}

/** The motion sample to try against the unsaved settings, and the server's decision. */
export default function SimulationPanel({ sample, decision, mode, zones, busy, error, onSample, onSimulate }: SimulationPanelProps) {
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
          label={`Уверенность (${span(sampleRanges.confidence)})`}
          value={sample.confidence}
          {...sampleRanges.confidence}
          testId="sample-confidence"
          onChange={(confidence) => onSample({ ...sample, confidence })}
        />
        <NumberField
          label={`Доля движения, % (${span(sampleRanges.motionPercent)})`}
          value={sample.motionPercent}
          {...sampleRanges.motionPercent}
          testId="sample-motion"
          onChange={(motionPercent) => onSample({ ...sample, motionPercent })}
        />
        <NumberField
          label={`Длительность, мс (${span(sampleRanges.durationMs)})`}
          value={sample.durationMs}
          {...sampleRanges.durationMs}
          integer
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
          <Verdict decision={decision} testId="decision-reason" />
          <p data-testid="decision-message">{decision.message}</p>
          <p className="muted" data-testid="decision-zones">
            {zonesNote(mode, decision.matchedZones, zoneName)}
          </p>
          <p className="muted">Симуляция: ничего не записывается.</p>
        </div>
      )}
    </div>
  );
}
