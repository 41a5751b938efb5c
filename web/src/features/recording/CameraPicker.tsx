import { useRef, useState, type KeyboardEvent } from 'react';
import type { Camera, Site } from '../../api/types';
import { cameraTitle } from '../../lib/cameras';

export interface CameraPickerProps {
  /** The camera whose settings are open; "" for none. */
  value: string;
  cameras: readonly Camera[];
  sites: readonly Site[];
  /** Opens another camera; false when it stayed (the operator kept unsaved edits). */
  onCommit: (cameraId: string) => boolean;
}

/** Keys that open the browser's list, where a choice is made with Enter or a click. */
function opensList(e: KeyboardEvent): boolean {
  return e.altKey || e.key === ' ' || e.key === 'F4';
}

/**
 * The camera choice of the recording screen. Opening a camera replaces the
 * screen, so the arrow keys on the closed list only browse: the chosen camera
 * opens with Enter, Esc or leaving the list goes back to the open one. A
 * choice made in the opened list (a click, or Enter there) opens at once.
 */
export default function CameraPicker({ value, cameras, sites, onCommit }: CameraPickerProps) {
  // The camera the keys have browsed to; null while the list shows the open one.
  const [browsed, setBrowsed] = useState<string | null>(null);
  // Whether the next change comes from a key that browses the closed list.
  const browsing = useRef(false);
  const shown = browsed ?? value;
  const siteName = (siteId: string) => sites.find((s) => s.id === siteId)?.name ?? 'объект не найден';
  const titleOf = (id: string) => {
    const camera = cameras.find((c) => c.id === id);
    return camera ? cameraTitle(camera, siteName(camera.siteId)) : '';
  };

  const commit = (id: string) => {
    setBrowsed(null);
    if (id !== value) onCommit(id);
  };

  const onKeyDown = (e: KeyboardEvent<HTMLSelectElement>) => {
    if (e.key === 'Enter') {
      if (browsed !== null) {
        e.preventDefault();
        commit(browsed);
      }
      return;
    }
    if (e.key === 'Escape' && browsed !== null) {
      e.preventDefault();
      setBrowsed(null);
      return;
    }
    browsing.current = !opensList(e) && e.key !== 'Tab';
  };

  return (
    <div className="camera-picker">
      <label>
        Камера
        <select
          value={shown}
          data-testid="camera-picker"
          aria-describedby="camera-picker-hint"
          onPointerDown={() => (browsing.current = false)}
          onKeyDown={onKeyDown}
          onBlur={() => setBrowsed(null)}
          onChange={(e) => {
            const id = e.target.value;
            if (browsing.current) setBrowsed(id === value ? null : id);
            else commit(id);
            browsing.current = false;
          }}
        >
          <option value="" disabled>
            Выберите камеру
          </option>
          {sites.map((site) => (
            <optgroup key={site.id} label={site.name}>
              {cameras
                .filter((c) => c.siteId === site.id)
                .map((c) => (
                  <option key={c.id} value={c.id}>
                    {cameraTitle(c, site.name)}
                  </option>
                ))}
            </optgroup>
          ))}
        </select>
      </label>
      <p id="camera-picker-hint" className="muted hint" aria-live="polite" data-testid="camera-picker-hint">
        {browsed !== null
          ? `Выбрана «${titleOf(browsed)}». Enter — открыть её настройки, Esc — остаться на открытой.`
          : 'Стрелки перебирают камеры, Enter открывает выбранную.'}
      </p>
    </div>
  );
}
