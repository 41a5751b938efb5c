import { eventTypes } from '../lib/scenario';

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

/** A choice of camera; an id that no camera has stays shown, so that the server's refusal of it makes sense. */
export function CameraSelect({ value, cameras, invalid, testId, onChange }: CameraSelectProps) {
  return (
    <select
      value={value}
      aria-invalid={invalid ? 'true' : undefined}
      data-testid={testId}
      onChange={(e) => onChange(e.target.value)}
    >
      {!cameras.some((c) => c.id === value) && <option value={value}>{value || 'не выбрана'}</option>}
      {cameras.map((c) => (
        <option key={c.id} value={c.id}>
          {c.siteName} · {c.name}
        </option>
      ))}
    </select>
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
