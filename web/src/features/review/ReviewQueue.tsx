import { useCallback, useEffect, useRef, useState, type KeyboardEvent, type MouseEvent } from 'react';
import type { Answer } from '../../api/client';
import type { Event } from '../../api/types';
import { CameraLink, EmptyRow, StatusBadge, TableScroll } from '../../lib/parts';
import { useInside } from '../../lib/useInside';
import { formatTime } from '../../lib/demoTime';
import { eventTypeLabel, reviewStatusLabel } from '../../lib/labels';
import { arrangeFeed, holdFeed, nextPendingIn, pendingCount, replaceEvent, withOwnDecision, type HeldFeed } from './eventFeed';
import { queueAction, takesText } from './queueKeys';
import { canUndo, decisionFor, kDecisionStatus, sendReview, type Decided, type Decision } from './reviewApi';
import { keepShown, kNoSelection, planBulk, toggleAll, toggleOne, toggleRange, type Selection } from './selection';
import { BulkDialog, changedElsewhere, eventsWord, KeysHelp, type BulkResult, type BulkState } from './QueueDialogs';
import UndoNotice from './UndoNotice';
import { kQueueFocusEvent, takeQueueFocusRequest } from './reviewQueue';

type ReviewAnswer = Answer<'/events/{id}/review', 'post'>;

/**
 * A decision waiting for the operator's word: an already decided event about
 * to get the other decision. `seen` is the status the console showed when the
 * operator decided, when the event was decided elsewhere meanwhile.
 */
interface Reversal {
  eventId: string;
  decision: Decision;
  seen?: string;
}

/** The last decision, single or on many, while it can be undone. */
interface LastDecision {
  text: string;
  entries: Decided[];
  undoing: boolean;
}

export interface ReviewQueueProps {
  /** Every event of the dashboard answer (the queue counts arrivals among them). */
  events: readonly Event[];
  /** The events the filters leave, in the server's order. */
  filtered: readonly Event[];
  /** What identifies the filters: a new one lays the queue out anew. */
  filterKey: string;
  personName: (id?: string) => string;
  cameraName: (id: string) => string;
  siteName: (id: string) => string;
  /** Shows an event as the server has it now, over whatever was read meanwhile. */
  onEvent: (event: Event) => void;
  /** After a review the server answered: the event and the attendance it changed. */
  onReviewed: (answer: ReviewAnswer) => void;
}

const statusWord = (status: string) => reviewStatusLabel(status).toLowerCase();
const rowSelector = (id: string) => `tr[data-event-id="${CSS.escape(id)}"]`;

/**
 * The review queue: pending events first; while the operator is in it
 * (pointer or focus) its rows keep their places. Decisions one at a time or
 * on a selection, from buttons or keys, each sent with the status the
 * operator saw; the last one can be undone for a while.
 */
export default function ReviewQueue({ events, filtered, filterKey, personName, cameraName, siteName, onEvent, onReviewed }: ReviewQueueProps) {
  const [busy, setBusy] = useState<string | null>(null);
  const [reviewError, setReviewError] = useState<{ eventId: string; message: string } | null>(null);
  const [reversal, setReversal] = useState<Reversal | null>(null);
  const [announcement, setAnnouncement] = useState('');
  const [focusNext, setFocusNext] = useState<{ eventId: string | null } | null>(null);
  const [selection, setSelection] = useState<Selection>(kNoSelection);
  const [bulk, setBulk] = useState<BulkState | null>(null);
  const [last, setLast] = useState<LastDecision | null>(null);
  const [help, setHelp] = useState(false);
  const heading = useRef<HTMLHeadingElement>(null);
  const region = useInside();
  const [held, setHeld] = useState<{ key: string; feed: HeldFeed } | null>(null);

  const holding = region.inside || bulk !== null || help;
  if (holding && held?.key !== filterKey) setHeld({ key: filterKey, feed: holdFeed(filtered) });
  if (!holding && held !== null) setHeld(null);
  const shown = arrangeFeed(filtered, holding && held?.key === filterKey ? held.feed : null, events);
  const feed = shown.rows;
  const rowIds = feed.map((e) => e.id);
  // Only what is shown can stay selected: a decision never reaches an event the filters hide.
  const visible = keepShown(selection, rowIds);
  if (visible !== selection) setSelection(visible);
  const say = setAnnouncement;

  // After a decision, focus goes to the next event that waits (or to the
  // queue's heading when none is left), so the queue is worked from the keyboard.
  useEffect(() => {
    if (!focusNext) return;
    const target = focusNext.eventId ? document.querySelector<HTMLElement>(`${rowSelector(focusNext.eventId)} button.decide-confirm`) : heading.current;
    target?.focus();
    setFocusNext(null);
  }, [focusNext]);

  // Asked from the header's count: focus on the first event that waits, once the queue is drawn.
  const firstPending = feed.find((e) => e.reviewStatus === 'pending')?.id ?? null;
  const firstPendingRef = useRef(firstPending);
  firstPendingRef.current = firstPending;
  useEffect(() => {
    const take = () => takeQueueFocusRequest() && setFocusNext({ eventId: firstPendingRef.current });
    take();
    window.addEventListener(kQueueFocusEvent, take);
    return () => window.removeEventListener(kQueueFocusEvent, take);
  }, []);

  const remember = useCallback((entries: Decided[], text: string) => {
    setLast(entries.length > 0 ? { text, entries, undoing: false } : null);
  }, []);

  /** Records a decision the server applied. */
  const applied = (answer: ReviewAnswer) => {
    onReviewed(answer);
    setHeld((h) => h && { ...h, feed: withOwnDecision(h.feed, answer.event) });
  };

  /**
   * Sends a decision made on the status the operator saw. When the event was
   * decided elsewhere since, the server refuses it; the event is shown as it
   * is now, and the operator is asked whether their decision still holds.
   */
  async function review(event: Event, decision: Decision) {
    if (busy !== null) return;
    const next = nextPendingIn(feed, event.id);
    setBusy(event.id);
    setReviewError(null);
    setReversal(null);
    try {
      const outcome = await sendReview(event.id, decision, event.reviewStatus);
      if (outcome.kind === 'failed') {
        setReviewError({ eventId: event.id, message: outcome.message });
        return;
      }
      if (outcome.kind === 'changed') {
        const now = outcome.now;
        onEvent(now);
        if (now.reviewStatus === kDecisionStatus[decision]) {
          say(`«${event.title}» уже ${statusWord(now.reviewStatus)} в другом месте: решение совпадает.`);
          setFocusNext({ eventId: next });
        } else {
          setReversal({ eventId: event.id, decision, seen: event.reviewStatus });
        }
        return;
      }
      const after = outcome.answer.event;
      applied(outcome.answer);
      const left = pendingCount(replaceEvent(events, after));
      const text = `«${event.title}»: ${statusWord(after.reviewStatus)}.`;
      say(`${text} Ожидают проверки: ${left}.`);
      remember([{ eventId: event.id, title: event.title, occurredAt: event.occurredAt, before: event.reviewStatus, after: after.reviewStatus }], text);
      setFocusNext({ eventId: next });
    } finally {
      setBusy(null);
    }
  }

  /** A first decision is made at once; changing an earlier one is asked about first. */
  function decide(event: Event, decision: Decision) {
    if (busy !== null || bulk !== null) return;
    if (event.reviewStatus === kDecisionStatus[decision]) {
      say(`«${event.title}» уже ${statusWord(event.reviewStatus)}.`);
      return;
    }
    if (event.reviewStatus !== 'pending') {
      setReversal({ eventId: event.id, decision });
      return;
    }
    void review(event, decision);
  }

  /** Undoes the last decision where the review route can: each event back to its earlier decision, unless someone changed it since. */
  async function undo() {
    if (!last || last.undoing) {
      say('Отменять нечего.');
      return;
    }
    const possible = last.entries.filter(canUndo);
    if (possible.length === 0) {
      say(`${last.text} Вернуть событие к проверке нельзя: сервер не возвращает решённое событие в очередь. Измените решение клавишами c или d.`);
      return;
    }
    setLast({ ...last, undoing: true });
    const lines: string[] = [];
    let restored = 0;
    for (const entry of last.entries) {
      const decision = decisionFor(entry.before);
      if (!decision || !canUndo(entry)) {
        lines.push(`«${entry.title}» осталось ${statusWord(entry.after)}: к проверке событие не возвращается`);
        continue;
      }
      // The precondition is the status this decision left: what another operator decided since stays.
      const outcome = await sendReview(entry.eventId, decision, entry.after);
      if (outcome.kind === 'done') {
        applied(outcome.answer);
        restored++;
      } else if (outcome.kind === 'changed') {
        onEvent(outcome.now);
        lines.push(`«${entry.title}» не отменено: другой оператор уже изменил решение (сейчас: ${statusWord(outcome.now.reviewStatus)})`);
      } else {
        lines.push(`«${entry.title}» не отменено: ${outcome.message}`);
      }
    }
    const single = last.entries.length === 1 ? last.entries[0] : null;
    const head =
      restored === 0 ? 'Ничего не отменено.' : single ? `Отменено: «${single.title}» снова ${statusWord(single.before)}.` : `Отменено решений: ${restored}.`;
    const text = `${head}${lines.length > 0 ? ` ${lines.join('; ')}.` : ''}`;
    say(text);
    setLast({ text, entries: [], undoing: false });
  }

  // Where the focus was when a dialog opened: it goes back there when the dialog closes.
  const dialogOpener = useRef<HTMLElement | null>(null);
  const openDialog = (open: () => void) => {
    dialogOpener.current = document.activeElement as HTMLElement | null;
    open();
  };
  /**
   * Closes the open dialog and gives the focus back before the dialog goes,
   * so that the queue never stops being held in between: the rows stay
   * where they were when the dialog opened.
   */
  const closeDialog = (after: () => void) => {
    document.querySelector<HTMLDialogElement>('dialog.queue-dialog[open]')?.close();
    dialogOpener.current?.focus();
    after();
  };

  const openBulk = (decision: Decision) => {
    if (busy !== null || bulk !== null) return;
    if (visible.ids.size === 0) {
      say('Сначала выберите события: флажок, клавиша x или Ctrl+A.');
      return;
    }
    openDialog(() => setBulk({ phase: 'ask', decision, plan: planBulk(feed, visible, decision) }));
  };

  /** Sends the decision on every selected event, one after another; a refusal stops nothing else. */
  async function runBulk() {
    if (bulk?.phase !== 'ask') return;
    const { decision, plan } = bulk;
    const results: BulkResult[] = [];
    const decided: Decided[] = [];
    setBulk({ phase: 'run', decision, total: plan.changes.length, results: [] });
    for (const { event, seen } of plan.changes) {
      const outcome = await sendReview(event.id, decision, seen);
      const base = { eventId: event.id, title: event.title, occurredAt: event.occurredAt };
      if (outcome.kind === 'done') {
        applied(outcome.answer);
        results.push({ ...base, ok: true });
        decided.push({ ...base, before: seen, after: outcome.answer.event.reviewStatus });
      } else if (outcome.kind === 'changed') {
        onEvent(outcome.now);
        results.push({ ...base, ok: outcome.now.reviewStatus === kDecisionStatus[decision], reason: changedElsewhere(outcome.now.reviewStatus) });
      } else {
        results.push({ ...base, ok: false, reason: outcome.message });
      }
      setBulk({ phase: 'run', decision, total: plan.changes.length, results: [...results] });
    }
    setBulk({ phase: 'report', decision, total: plan.changes.length, results });
    const done = decided.length;
    const failed = results.filter((r) => !r.ok).length;
    const text = `${decision === 'confirm' ? 'Подтверждено' : 'Отклонено'}: ${eventsWord(done)}${failed > 0 ? `; не применено: ${failed}` : ''}.`;
    say(text);
    remember(decided, text);
    // What was applied leaves the selection; what failed stays selected, to look at again.
    const failedIds = new Set(results.filter((r) => !r.ok).map((r) => r.eventId));
    setSelection((s) => ({ ids: new Set([...s.ids].filter((id) => failedIds.has(id) || !plan.changes.some((c) => c.event.id === id))), anchor: s.anchor }));
  }

  const select = (id: string, range: boolean) => {
    const next = range ? toggleRange(visible, rowIds, id) : toggleOne(visible, id);
    setSelection(next);
    say(`Выбрано: ${next.ids.size}.`);
  };

  /** Moves the focus to the row before or after the focused one, onto the same kind of control. */
  const move = (step: 1 | -1) => {
    const active = document.activeElement as HTMLElement | null;
    const row = active?.closest<HTMLElement>('tr[data-event-id]');
    const at = row ? rowIds.indexOf(row.dataset.eventId ?? '') : -1;
    const to = at < 0 ? (step > 0 ? 0 : rowIds.length - 1) : at + step;
    if (to < 0 || to >= rowIds.length) return;
    const kind = active?.dataset.nav ?? 'select';
    const target = document.querySelector(rowSelector(rowIds[to]));
    (target?.querySelector<HTMLElement>(`[data-nav="${kind}"]`) ?? target?.querySelector<HTMLElement>('[data-nav="select"]'))?.focus();
  };

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    const target = e.target as HTMLElement;
    // A question open in a row keeps its own keys (Enter, Escape).
    if (target.closest('[data-testid="reversal-question"]')) return;
    const action = queueAction(e, takesText(target));
    if (!action) return;
    const row = target.closest<HTMLElement>('tr[data-event-id]');
    const event = row ? feed.find((ev) => ev.id === row.dataset.eventId) : undefined;
    e.preventDefault();
    switch (action) {
      case 'next':
        return move(1);
      case 'previous':
        return move(-1);
      case 'confirm':
      case 'dismiss':
        if (!event) return say('Сначала перейдите к событию стрелками.');
        return decide(event, action);
      case 'select':
        if (!event) return say('Сначала перейдите к событию стрелками.');
        return select(event.id, false);
      case 'selectAll': {
        const next = toggleAll(visible, rowIds);
        setSelection(next);
        return say(next.ids.size === 0 ? 'Выбор снят.' : `Выбраны все показанные: ${next.ids.size}.`);
      }
      case 'undo':
        return void undo();
      case 'help':
        return openDialog(() => setHelp(true));
    }
  };

  const closeNotice = useCallback(() => {
    // A notice closed while it had the focus hands the focus back to the queue.
    const hadFocus = document.activeElement?.closest('[data-testid="undo-notice"]') !== null;
    setLast(null);
    if (hadFocus) requestAnimationFrame(() => heading.current?.focus());
  }, []);

  const pending = pendingCount(filtered);
  const selectedCount = visible.ids.size;
  const allSelected = rowIds.length > 0 && rowIds.every((id) => visible.ids.has(id));

  return (
    <>
      <p className="visually-hidden" role="status" data-testid="review-announcement">
        {announcement}
      </p>
      <div className="review-queue" data-testid="review-queue" {...region.handlers} onKeyDown={onKeyDown}>
        <h2 ref={heading} tabIndex={-1}>
          Очередь проверки{' '}
          <span className="muted">
            (ожидают проверки: <span data-testid="pending-count">{pending}</span>)
          </span>
        </h2>
        {/* Always one line high, so that what it says never moves the rows below. */}
        <div className="queue-bar" data-testid="queue-bar">
          {shown.stale ? (
            <>
              <span role="status">
                Порядок закреплён<span className="visually-hidden">, пока вы работаете в очереди</span>
                {shown.changed.size > 0 && (
                  <>
                    {' '}
                    · изменено в другом месте: <strong data-testid="queue-changed">{shown.changed.size}</strong>
                  </>
                )}
                {shown.arrived > 0 && (
                  <>
                    {' '}
                    · новых: <strong data-testid="queue-arrived">{shown.arrived}</strong>
                  </>
                )}
                {shown.outside > 0 && (
                  <>
                    {' '}
                    · уже не по фильтру: <strong data-testid="queue-outside">{shown.outside}</strong>
                  </>
                )}
              </span>
              <button type="button" className="secondary small" data-testid="queue-apply" onClick={() => setHeld({ key: filterKey, feed: holdFeed(filtered) })}>
                Показать по порядку
              </button>
            </>
          ) : (
            <span className="muted">Ожидающие проверки идут первыми, новые сверху.</span>
          )}
        </div>
        <div className="selection-bar" data-testid="selection-bar">
          <span>
            Выбрано: <strong data-testid="selected-count">{selectedCount}</strong>
          </span>
          <button type="button" className="small" data-testid="bulk-confirm" aria-disabled={selectedCount === 0 || busy !== null ? 'true' : undefined} onClick={() => openBulk('confirm')}>
            Подтвердить выбранные
          </button>
          <button type="button" className="secondary small" data-testid="bulk-dismiss" aria-disabled={selectedCount === 0 || busy !== null ? 'true' : undefined} onClick={() => openBulk('dismiss')}>
            Отклонить выбранные
          </button>
          <button type="button" className="link small keys-button" data-testid="keys-button" aria-haspopup="dialog" onClick={() => openDialog(() => setHelp(true))}>
            Клавиши (?)
          </button>
        </div>
        <TableScroll label="Лента событий">
          <table className="grid feed cards" data-testid="event-feed">
            <thead>
              <tr>
                <th className="select-cell">
                  <input
                    type="checkbox"
                    aria-label="Выбрать все показанные события"
                    checked={allSelected}
                    data-testid="select-all"
                    onChange={() => {
                      const next = toggleAll(visible, rowIds);
                      setSelection(next);
                      say(next.ids.size === 0 ? 'Выбор снят.' : `Выбраны все показанные: ${next.ids.size}.`);
                    }}
                  />
                </th>
                <th>Время</th>
                <th>Событие</th>
                <th>Человек</th>
                <th>Камера и объект</th>
                <th>Статус</th>
                <th>Проверка</th>
              </tr>
            </thead>
            <tbody>
              {feed.map((event) => (
                <tr
                  key={event.id}
                  data-event-id={event.id}
                  className={
                    [event.reviewStatus === 'pending' ? 'pending' : '', shown.changed.has(event.id) ? 'changed' : '', visible.ids.has(event.id) ? 'selected' : '']
                      .join(' ')
                      .trim() || undefined
                  }
                >
                  <td className="select-cell">
                    <input
                      type="checkbox"
                      data-nav="select"
                      data-testid="select-event"
                      aria-label={`Выбрать: ${event.title}, ${formatTime(event.occurredAt)}`}
                      checked={visible.ids.has(event.id)}
                      onChange={() => undefined}
                      onClick={(e: MouseEvent<HTMLInputElement>) => select(event.id, e.shiftKey)}
                    />
                  </td>
                  <td data-label="Время">{formatTime(event.occurredAt)}</td>
                  <td>
                    {event.title}
                    <div className="muted small">
                      {eventTypeLabel(event.type)}
                      {event.confidence !== undefined && ` · уверенность ${Math.round(event.confidence * 100)}%`}
                    </div>
                  </td>
                  <td data-label="Человек">{personName(event.personId)}</td>
                  <td data-testid="event-camera">
                    <CameraLink cameraId={event.cameraId} nav="camera">
                      {cameraName(event.cameraId)}
                    </CameraLink>
                    <div className="muted small">{siteName(event.siteId)}</div>
                  </td>
                  <td className="status-cell">
                    <StatusBadge code={event.reviewStatus} label={reviewStatusLabel(event.reviewStatus)} />
                    {/* Said without a line of its own: the row keeps its height, so nothing below it moves. */}
                    {shown.changed.has(event.id) && (
                      <span className="visually-hidden" data-testid="changed-elsewhere">
                        , изменено в другом месте
                      </span>
                    )}
                  </td>
                  <td className="actions">
                    {reversal?.eventId === event.id ? (
                      <ReversalQuestion
                        event={event}
                        decision={reversal.decision}
                        seen={reversal.seen}
                        onYes={() => void review(event, reversal.decision)}
                        onNo={() => {
                          // Focus goes back to the button that asked.
                          const asked = reversal.decision;
                          setReversal(null);
                          requestAnimationFrame(() => document.querySelector<HTMLElement>(`${rowSelector(event.id)} button.decide-${asked}`)?.focus());
                        }}
                      />
                    ) : (
                      <>
                        {/* Not disabled: a decision made elsewhere must not take the focus off the button. */}
                        <button
                          type="button"
                          className="decide-confirm"
                          data-nav="confirm"
                          aria-disabled={busy !== null || event.reviewStatus === 'confirmed' ? 'true' : undefined}
                          aria-label={`Подтвердить: ${event.title}, ${formatTime(event.occurredAt)}`}
                          onClick={() => decide(event, 'confirm')}
                        >
                          Подтвердить
                        </button>
                        <button
                          type="button"
                          className="secondary decide-dismiss"
                          data-nav="dismiss"
                          aria-disabled={busy !== null || event.reviewStatus === 'dismissed' ? 'true' : undefined}
                          aria-label={`Отклонить: ${event.title}, ${formatTime(event.occurredAt)}`}
                          onClick={() => decide(event, 'dismiss')}
                        >
                          Отклонить
                        </button>
                      </>
                    )}
                    {busy === event.id && <span className="progress"> сохранение…</span>}
                    {reviewError?.eventId === event.id && (
                      <div className="field-error" role="alert">
                        {reviewError.message}
                      </div>
                    )}
                  </td>
                </tr>
              ))}
              {feed.length === 0 && <EmptyRow columns={7}>{events.length === 0 ? 'Событий нет.' : 'Нет событий по этим фильтрам.'}</EmptyRow>}
            </tbody>
          </table>
        </TableScroll>
      </div>
      {bulk && <BulkDialog bulk={bulk} onYes={() => void runBulk()} onClose={() => closeDialog(() => setBulk(null))} />}
      {help && <KeysHelp onClose={() => closeDialog(() => setHelp(false))} />}
      {last && (
        <UndoNotice text={last.text} canUndo={last.entries.some(canUndo)} busy={last.undoing} onUndo={() => void undo()} onClose={closeNotice} />
      )}
    </>
  );
}

/**
 * Asks before an earlier decision is reversed: attendance and traffic follow
 * the decision at once. When the event was decided elsewhere after the
 * operator saw it (`seen`), the question says so.
 */
function ReversalQuestion({ event, decision, seen, onYes, onNo }: { event: Event; decision: Decision; seen?: string; onYes: () => void; onNo: () => void }) {
  const keep = useRef<HTMLButtonElement>(null);
  useEffect(() => keep.current?.focus(), []);
  const was = statusWord(event.reviewStatus);
  return (
    <div
      className="reversal"
      role="group"
      aria-label="Изменить решение"
      data-testid="reversal-question"
      onKeyDown={(e) => {
        if (e.key === 'Escape') onNo();
      }}
    >
      <p>
        {seen !== undefined ? `Пока вы смотрели, событие ${was} в другом месте (вы видели: ${statusWord(seen)}).` : `Событие уже ${was}.`}{' '}
        {decision === 'dismiss' ? 'Отклонить' : 'Подтвердить'} его? Посещаемость и трафик пересчитаются сразу.
      </p>
      <button type="button" className="danger" onClick={onYes} data-testid="reversal-yes">
        {decision === 'dismiss' ? 'Да, отклонить' : 'Да, подтвердить'}
      </button>
      <button type="button" className="secondary" ref={keep} onClick={onNo}>
        Оставить как есть
      </button>
    </div>
  );
}
