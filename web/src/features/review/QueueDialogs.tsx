import { useEffect, useRef, type ReactNode } from 'react';
import { formatTime } from '../../lib/demoTime';
import { reviewStatusLabel } from '../../lib/labels';
import { kQueueKeys } from './queueKeys';
import type { Decision } from './reviewApi';
import type { BulkPlan } from './selection';

/**
 * A modal dialog of the queue: it lies over the page, so nothing under the
 * pointer or the focus moves; focus goes to `initial` when it opens and back
 * to where it was when it closes. Escape closes it unless `locked`.
 */
function QueueDialog({
  label,
  testId,
  locked = false,
  onClose,
  initial,
  children,
}: {
  label: string;
  testId: string;
  locked?: boolean;
  onClose: () => void;
  initial: string;
  children: ReactNode;
}) {
  const dialog = useRef<HTMLDialogElement>(null);
  useEffect(() => {
    const element = dialog.current;
    if (!element) return;
    const before = document.activeElement as HTMLElement | null;
    element.showModal();
    return () => {
      element.close();
      // Back where the operator was, if that is still on the page.
      if (before?.isConnected) before.focus();
    };
  }, []);
  // The control to start from, also when the dialog moves on (from its question to its progress).
  useEffect(() => dialog.current?.querySelector<HTMLElement>(initial)?.focus(), [initial]);
  return (
    <dialog
      ref={dialog}
      className="queue-dialog"
      aria-label={label}
      data-testid={testId}
      onCancel={(e) => {
        e.preventDefault();
        if (!locked) onClose();
      }}
    >
      {children}
    </dialog>
  );
}

/** The keys of the queue. */
export function KeysHelp({ onClose }: { onClose: () => void }) {
  return (
    <QueueDialog label="Клавиши очереди" testId="keys-help" onClose={onClose} initial="button">
      <h2>Клавиши очереди проверки</h2>
      <p className="muted">Действуют, пока фокус в очереди и не в поле ввода.</p>
      <dl className="keys-list">
        {kQueueKeys.map((k) => (
          <div key={k.keys}>
            <dt>
              <kbd>{k.keys}</kbd>
            </dt>
            <dd>{k.what}</dd>
          </div>
        ))}
      </dl>
      <button type="button" onClick={onClose}>
        Закрыть
      </button>
    </QueueDialog>
  );
}

/** One event's result in a decision on many. */
export interface BulkResult {
  eventId: string;
  title: string;
  occurredAt: string;
  ok: boolean;
  /** Why it was not applied, in words. */
  reason?: string;
}

export type BulkState =
  | { phase: 'ask'; decision: Decision; plan: BulkPlan }
  | { phase: 'run' | 'report'; decision: Decision; total: number; results: BulkResult[] };

const verb = (decision: Decision) => (decision === 'confirm' ? 'Подтвердить' : 'Отклонить');

/** "1 событие", "3 события", "5 событий". */
export function eventsWord(n: number): string {
  const tens = n % 100;
  const ones = n % 10;
  if (tens >= 11 && tens <= 14) return `${n} событий`;
  if (ones === 1) return `${n} событие`;
  if (ones >= 2 && ones <= 4) return `${n} события`;
  return `${n} событий`;
}

/**
 * A decision on the selected events: asked once, then its progress, then
 * what failed and why, event by event. A refusal stops nothing else.
 */
export function BulkDialog({ bulk, onYes, onClose }: { bulk: BulkState; onYes: () => void; onClose: () => void }) {
  const running = bulk.phase === 'run';
  const target = bulk.decision === 'confirm' ? 'подтверждено' : 'отклонено';
  return (
    <QueueDialog
      label={`${verb(bulk.decision)} выбранные`}
      testId="bulk-dialog"
      locked={running}
      onClose={onClose}
      initial={bulk.phase === 'ask' ? '[data-testid="bulk-no"]' : '[data-testid="bulk-close"]'}
    >
      <h2>{verb(bulk.decision)} выбранные события</h2>
      {bulk.phase === 'ask' ? (
        <>
          <p data-testid="bulk-question">
            {bulk.plan.changes.length === 0
              ? `Все выбранные события уже ${target}: менять нечего.`
              : `${verb(bulk.decision)} ${eventsWord(bulk.plan.changes.length)}?`}
            {bulk.plan.reversals > 0 &&
              ` Из них ${bulk.plan.reversals} уже ${bulk.plan.reversals === 1 ? 'решено' : 'решены'} иначе: это решение изменится. Посещаемость и трафик пересчитаются сразу.`}
            {bulk.plan.unchanged > 0 && bulk.plan.changes.length > 0 && ` Уже ${target} и останутся как есть: ${bulk.plan.unchanged}.`}
          </p>
          <div className="toolbar">
            {bulk.plan.changes.length > 0 && (
              <button type="button" className={bulk.plan.reversals > 0 ? 'danger' : undefined} data-testid="bulk-yes" onClick={onYes}>
                Да, {verb(bulk.decision).toLowerCase()} {eventsWord(bulk.plan.changes.length)}
              </button>
            )}
            <button type="button" className="secondary" data-testid="bulk-no" onClick={onClose}>
              Отмена
            </button>
          </div>
        </>
      ) : (
        <BulkProgress bulk={bulk} onClose={onClose} />
      )}
    </QueueDialog>
  );
}

function BulkProgress({ bulk, onClose }: { bulk: Extract<BulkState, { phase: 'run' | 'report' }>; onClose: () => void }) {
  const done = bulk.results.length;
  const failed = bulk.results.filter((r) => !r.ok);
  return (
    <>
      <label className="bulk-progress">
        Отправлено {done} из {bulk.total}
        <progress max={bulk.total} value={done} />
      </label>
      <p role="status" data-testid="bulk-status">
        {bulk.phase === 'run'
          ? 'Отправка…'
          : `Готово: ${bulk.decision === 'confirm' ? 'подтверждено' : 'отклонено'} ${done - failed.length} из ${bulk.total}.${failed.length > 0 ? ` Не применено: ${failed.length}.` : ''}`}
      </p>
      {failed.length > 0 && (
        <ul className="bulk-failures" data-testid="bulk-failures">
          {failed.map((r) => (
            <li key={r.eventId} data-event-id={r.eventId}>
              «{r.title}», {formatTime(r.occurredAt)}: {r.reason}
            </li>
          ))}
        </ul>
      )}
      <button type="button" data-testid="bulk-close" aria-disabled={bulk.phase === 'run' ? 'true' : undefined} onClick={() => bulk.phase === 'report' && onClose()}>
        Закрыть
      </button>
    </>
  );
}

/** Why a decision on an event changed elsewhere was not applied. */
export function changedElsewhere(status: string): string {
  return `пока вы смотрели, другой оператор решил иначе (сейчас: ${reviewStatusLabel(status).toLowerCase()}); ваше решение не применено`;
}
