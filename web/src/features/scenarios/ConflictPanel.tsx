import { useEffect, useRef } from 'react';
import { compareVersions, describeValue } from './scenarioConflict';
import type { Scenario } from './scenario';
import type { Conflict } from './scenarioWorkbench';
import ConflictTable from '../../lib/ConflictTable';

export interface ConflictPanelProps {
  conflict: Conflict;
  draft: Scenario;
  cameraName: (id: string) => string;
  onReapply: () => void;
  onDiscard: () => void;
}

/**
 * A save refused by a revision conflict: the draft stays, the panel shows
 * field by field what the stored version changed (and what the draft did),
 * and lets the operator carry the draft over to the new version or drop it.
 */
export default function ConflictPanel({ conflict, draft, cameraName, onReapply, onDiscard }: ConflictPanelProps) {
  const heading = useRef<HTMLHeadingElement>(null);
  useEffect(() => heading.current?.focus(), [conflict]);
  const { base, fresh } = conflict;
  const show = (path: readonly string[], value: unknown) => describeValue(path, value, cameraName);
  return (
    <section className="panel conflict" aria-labelledby="conflict-title" data-testid="conflict">
      <h2 id="conflict-title" ref={heading} tabIndex={-1}>
        Сценарий изменён в другом месте
      </h2>
      {fresh === null ? (
        <>
          <p>
            Сценарий больше не среди активных: его перенесли в архив. Ваш черновик на основе версии {base.revision} не
            сохранён и пока остаётся на экране.
          </p>
          <div className="toolbar">
            <button type="button" className="secondary" data-testid="discard-draft" onClick={onDiscard}>
              Закрыть черновик без сохранения
            </button>
          </div>
        </>
      ) : (
        <>
          <p>
            Вы редактировали версию {base.revision}, а за это время сохранена версия {fresh.revision}. Ваш черновик не
            потерян. Что изменилось:
          </p>
          <ConflictTable
            caption="Различия версий сценария"
            baseHeading={`Было (версия ${base.revision})`}
            storedHeading={`Сохранено сейчас (версия ${fresh.revision})`}
            rows={compareVersions(base, fresh, draft).map((change) => ({
              key: change.field.path.join('.'),
              label: change.field.label,
              base: show(change.field.path, change.base),
              stored: show(change.field.path, change.stored),
              draft: show(change.field.path, change.draft),
              storedChanged: change.storedChanged,
              draftChanged: change.draftChanged,
            }))}
          />
          <p className="muted note">
            Перенос берёт версию {fresh.revision} и ставит в неё ваши значения тех полей, которые вы меняли; остальные поля
            остаются как в сохранённой версии. Затем проверьте и сохраните.
          </p>
          <div className="toolbar">
            <button type="button" data-testid="reapply-draft" onClick={onReapply}>
              Перенести мои изменения на версию {fresh.revision}
            </button>
            <button type="button" className="secondary" data-testid="discard-draft" onClick={onDiscard}>
              Отбросить мои изменения
            </button>
          </div>
        </>
      )}
    </section>
  );
}
