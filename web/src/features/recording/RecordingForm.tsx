import type { ReactNode } from 'react';
import NumberField from '../../lib/NumberField';
import { kMaxZones, numericFields, recordingModes, type Settings, type SettingsPlace } from './recording';

export interface RecordingFormProps {
  settings: Settings;
  zoneCount: number;
  unsaved: boolean;
  saving: boolean;
  /** A conflict waits for the operator's choice: saving now would be refused again. */
  blocked: boolean;
  savedNote: boolean;
  /** Where the server's refusal belongs, and the element that shows it there. */
  errorPlace: SettingsPlace | null;
  errorAt: (place: SettingsPlace) => ReactNode;
  onChange: (settings: Settings) => void;
  onSave: () => void;
  onDiscard: () => void;
}

/** The mode, the thresholds and the two options of a camera's recording, with the save and discard buttons. */
export default function RecordingForm(props: RecordingFormProps) {
  const { settings, errorPlace, errorAt, onChange } = props;
  return (
    <div className="panel">
      <h2>Режим и пороги</h2>
      <div className="field">
        <label>
          Режим записи
          <select
            value={settings.mode}
            aria-invalid={errorPlace === 'mode' ? 'true' : undefined}
            data-testid="recording-mode"
            onChange={(e) => onChange({ ...settings, mode: e.target.value as Settings['mode'] })}
          >
            {recordingModes.map((m) => (
              <option key={m.value} value={m.value}>
                {m.label}
              </option>
            ))}
          </select>
        </label>
        {errorAt('mode')}
      </div>
      <div className="settings-numbers">
        {numericFields.map((f) => (
          <NumberField
            key={f.key}
            label={`${f.label} (${f.min}–${f.max})`}
            value={settings[f.key]}
            min={f.min}
            max={f.max}
            step={f.step}
            integer={f.integer}
            invalid={errorPlace === 'numbers'}
            testId={`setting-${f.key}`}
            onChange={(value) => onChange({ ...settings, [f.key]: value })}
          />
        ))}
      </div>
      {errorAt('numbers')}
      <label className="check">
        <input
          type="checkbox"
          checked={settings.vegetationSuppression}
          onChange={(e) => onChange({ ...settings, vegetationSuppression: e.target.checked })}
        />
        Подавлять движение растительности
      </label>
      <label className="check">
        <input
          type="checkbox"
          checked={settings.objectsOverride}
          onChange={(e) => onChange({ ...settings, objectsOverride: e.target.checked })}
        />
        Уверенно найденные люди и транспорт снимают маску растительности
      </label>
      <div className="toolbar save-bar">
        {/* Not disabled while saving: a disabled button would drop the focus to the page. */}
        <button
          type="button"
          onClick={props.onSave}
          aria-disabled={props.saving || props.blocked ? 'true' : undefined}
          data-testid="save-settings"
        >
          {props.saving ? 'Сохранение…' : 'Сохранить настройки'}
        </button>
        <button
          type="button"
          className="secondary"
          disabled={!props.unsaved || props.saving}
          data-testid="discard-settings"
          onClick={props.onDiscard}
        >
          Отменить изменения
        </button>
        {props.savedNote && !props.unsaved && (
          <span className="badge ok" role="status" data-testid="saved-note">
            Сохранено
          </span>
        )}
      </div>
      {props.zoneCount > kMaxZones && <p className="muted">Зон больше {kMaxZones}: сервер не примет такие настройки.</p>}
    </div>
  );
}
