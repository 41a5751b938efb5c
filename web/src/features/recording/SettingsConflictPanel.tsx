import { useEffect, useRef } from 'react';
import { compareSettings, type SettingsConflict } from './settingsConflict';
import type { Settings } from './recording';
import ConflictTable from '../../lib/ConflictTable';

export interface SettingsConflictPanelProps {
  conflict: SettingsConflict;
  draft: Settings;
  onReapply: () => void;
  onDiscard: () => void;
}

/**
 * A save of recording settings refused because other settings were stored
 * meanwhile: the draft stays, the panel shows field by field and zone by zone
 * what the stored settings and the draft each changed, and lets the operator
 * carry the draft over to them or drop it knowingly.
 */
export default function SettingsConflictPanel({ conflict, draft, onReapply, onDiscard }: SettingsConflictPanelProps) {
  const heading = useRef<HTMLHeadingElement>(null);
  useEffect(() => heading.current?.focus(), [conflict]);
  return (
    <section className="panel conflict" aria-labelledby="settings-conflict-title" data-testid="settings-conflict">
      <h2 id="settings-conflict-title" ref={heading} tabIndex={-1}>
        Настройки изменены в другом месте
      </h2>
      <p>
        Пока вы редактировали, настройки этой камеры сохранили в другом окне или другой консоли. Ваши изменения не
        сохранены и не потеряны. Что изменилось:
      </p>
      <ConflictTable
        caption="Различия настроек записи"
        baseHeading="Было, когда вы открыли"
        storedHeading="Сохранено сейчас"
        rows={compareSettings(conflict.base, conflict.fresh, draft)}
      />
      <p className="muted note">
        Перенос берёт сохранённые сейчас настройки и ставит в них ваши значения и зоны, которые вы меняли; остальное
        остаётся как сохранено. Затем проверьте и сохраните.
      </p>
      <div className="toolbar">
        <button type="button" data-testid="reapply-settings" onClick={onReapply}>
          Перенести мои изменения
        </button>
        <button type="button" className="secondary" data-testid="discard-settings-draft" onClick={onDiscard}>
          Отбросить мои изменения
        </button>
      </div>
    </section>
  );
}
