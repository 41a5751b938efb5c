import { eventTypes } from './scenario';
import { cameraTitle } from '../../lib/cameras';

/** A camera as the scenario forms offer it. */
export interface CameraOption {
  id: string;
  name: string;
  zone: string;
  siteName: string;
}

export interface CameraSelectProps {
  value: string;
  cameras: readonly CameraOption[];
  invalid?: boolean;
  testId?: string;
  onChange: (cameraId: string) => void;
}

/**
 * A choice of camera, grouped by site; an id that no camera has stays shown,
 * so that the server's refusal of it makes sense. A narrow list cuts its
 * text, so the chosen camera is also written out in full below it.
 */
export function CameraSelect({ value, cameras, invalid, testId, onChange }: CameraSelectProps) {
  const chosen = cameras.find((c) => c.id === value);
  const sites = [...new Set(cameras.map((c) => c.siteName))];
  return (
    <>
      <select
        value={value}
        aria-invalid={invalid ? 'true' : undefined}
        data-testid={testId}
        onChange={(e) => onChange(e.target.value)}
      >
        {!chosen && <option value={value}>{value ? 'камера не найдена' : 'не выбрана'}</option>}
        {sites.map((site) => (
          <optgroup key={site} label={site}>
            {cameras
              .filter((c) => c.siteName === site)
              .map((c) => (
                <option key={c.id} value={c.id}>
                  {cameraTitle(c, c.siteName)}
                </option>
              ))}
          </optgroup>
        ))}
      </select>
      {chosen && (
        <span className="camera-full" data-testid={testId ? `${testId}-full` : undefined}>
          {cameraTitle(chosen, chosen.siteName)}
        </span>
      )}
    </>
  );
}

/** The options of an event type choice. */
export function EventTypeOptions() {
  return (
    <>
      {eventTypes.map((t) => (
        <option key={t.value} value={t.value}>
          {t.label}
        </option>
      ))}
    </>
  );
}
