import { useEffect, useRef, useState } from 'react';
import type { ScreenProps } from '../../app/routes';
import { apiGet, apiPost, messageOf, refusedPrecondition } from '../../api/client';
import type { Event } from '../../api/types';
import { useLoad } from '../../api/useLoad';
import { CameraLink, EmptyRow, ErrorBanner, Progress, SitePicker, StatusBadge, TableScroll, siteName } from '../../lib/parts';
import { kQueuePollMs, useReviewQueueContext } from './reviewQueue';
import { useInside } from '../../lib/useInside';
import { formatHash } from '../../lib/hashRoute';
import { formatDateTime, formatTime } from '../../lib/demoTime';
import { arrangeFeed, holdFeed, nextPendingIn, pendingCount, replaceEvent, withOwnDecision, type HeldFeed } from './eventFeed';
import { cameraStatusLabel, capabilityStatusLabel, eventTypeLabel, reviewStatusLabel } from '../../lib/labels';
import { AttendanceTable, AttendanceSummaryLine } from '../reports/AttendanceTable';
import './dashboard.css';

type Decision = 'confirm' | 'dismiss';

const kDecisionStatus: Record<Decision, Event['reviewStatus']> = { confirm: 'confirmed', dismiss: 'dismissed' };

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

/** The entity tag of an event's review, as the server names it: the status the decision is made on. */
const reviewTag = (status: string) => `"${status}"`;

export default function Dashboard({ query }: ScreenProps) {
  const siteId = query.get('siteId') ?? '';
  // Kept current by polling: a review made in another tab or window shows here within seconds.
  const view = useLoad(() => apiGet('/bootstrap', { query: { siteId } }), siteId, { pollMs: kQueuePollMs });
  const queue = useReviewQueueContext();
  const [busy, setBusy] = useState<string | null>(null);
  const [reviewError, setReviewError] = useState<{ eventId: string; message: string } | null>(null);
  const [reversal, setReversal] = useState<Reversal | null>(null);
  const [announcement, setAnnouncement] = useState('');
  const [focusNext, setFocusNext] = useState<{ eventId: string | null } | null>(null);
  const feedHeading = useRef<HTMLHeadingElement>(null);
  // While the operator is in the queue its rows keep their places; the hold
  // belongs to the site it was taken on.
  const queueRegion = useInside();
  const [held, setHeld] = useState<{ siteId: string; feed: HeldFeed } | null>(null);

  const data = view.current ? view.data : null;
  const holding = queueRegion.inside && data !== null;
  if (holding && held?.siteId !== siteId) setHeld({ siteId, feed: holdFeed(data.events ?? []) });
  if (!holding && held !== null) setHeld(null);
  const shown = arrangeFeed(data?.events ?? [], holding && held?.siteId === siteId ? held.feed : null);
  const feed = shown.rows;
  const sites = data?.sites ?? [];
  const people = data?.people ?? [];
  const personName = (id?: string) => (id ? (people.find((p) => p.id === id)?.name ?? id) : '—');
  const cameraName = (id: string) => data?.cameras?.find((c) => c.id === id)?.name ?? id;

  // After a decision, focus goes to the next event that waits (or to the
  // queue's heading when none is left), so the queue is worked from the keyboard.
  useEffect(() => {
    if (!focusNext) return;
    const target = focusNext.eventId
      ? document.querySelector<HTMLElement>(`tr[data-event-id="${CSS.escape(focusNext.eventId)}"] button.decide-confirm`)
      : feedHeading.current;
    target?.focus();
    setFocusNext(null);
  }, [focusNext]);

  /** Shows an event as the server has it now, over whatever the dashboard read meanwhile. */
  const showEvent = (event: Event) => view.updateData((now) => ({ ...now, events: replaceEvent(now.events ?? [], event) }));

  /**
   * Sends a decision made on the status the operator saw. When the event was
   * decided elsewhere since, the server refuses it; the event is shown as it
   * is now, and the operator is asked whether their decision still holds.
   */
  async function review(event: Event, decision: Decision) {
    if (!data || busy !== null) return;
    const next = nextPendingIn(feed, event.id);
    setBusy(event.id);
    setReviewError(null);
    setReversal(null);
    try {
      const answer = await apiPost(
        '/events/{id}/review',
        { decision },
        { path: { id: event.id }, ifMatch: reviewTag(event.reviewStatus) },
      );
      showEvent(answer.event);
      setHeld((h) => h && { ...h, feed: withOwnDecision(h.feed, answer.event) });
      // The review's answer covers every site; a chosen site keeps its own report.
      const attendance = siteId
        ? await apiGet('/attendance', { query: { siteId, date: answer.attendance.date } })
        : answer.attendance;
      view.updateData((now) => ({ ...now, attendance }));
      queue.refresh();
      const left = pendingCount(replaceEvent(data.events ?? [], answer.event));
      setAnnouncement(`«${event.title}»: ${reviewStatusLabel(answer.event.reviewStatus).toLowerCase()}. Ожидают проверки: ${left}.`);
      setFocusNext({ eventId: next });
    } catch (error) {
      const refused = refusedPrecondition(error, '/events/{id}/review');
      if (!refused) {
        setReviewError({ eventId: event.id, message: messageOf(error) });
        return;
      }
      const now = refused.answer.event;
      showEvent(now);
      if (now.reviewStatus === kDecisionStatus[decision]) {
        setAnnouncement(`«${event.title}» уже ${reviewStatusLabel(now.reviewStatus).toLowerCase()} в другом месте: решение совпадает.`);
        setFocusNext({ eventId: next });
      } else {
        setReversal({ eventId: event.id, decision, seen: event.reviewStatus });
      }
    } finally {
      setBusy(null);
    }
  }

  /** A first decision is made at once; changing an earlier one is asked about first. */
  function decide(event: Event, decision: Decision) {
    if (busy !== null || event.reviewStatus === kDecisionStatus[decision]) return;
    if (event.reviewStatus !== 'pending') {
      setReversal({ eventId: event.id, decision });
      return;
    }
    void review(event, decision);
  }

  // Counted over every event, also those that arrived while the queue is held.
  const pending = pendingCount(data?.events ?? []);

  return (
    <section className="dashboard">
      <h1>Обзор демонстрационного дня</h1>
      <div className="toolbar">
        <SitePicker sites={sites} value={siteId} onChange={(id) => (window.location.hash = formatHash('/', { siteId: id }))} />
        {data && (
          <span className="muted">
            Демо-день {data.date}, часы демо: {formatDateTime(data.asOf)} ({data.timezone}). Обновляется каждые{' '}
            {kQueuePollMs / 1000} с.
          </span>
        )}
      </div>
      <ErrorBanner message={view.error} onRetry={view.reload} />
      <Progress active={view.loading} />
      <p className="visually-hidden" role="status" data-testid="review-announcement">
        {announcement}
      </p>
      {data && (
        <>
          <div className="review-queue" data-testid="review-queue" {...queueRegion.handlers}>
          <h2 ref={feedHeading} tabIndex={-1}>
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
                </span>
                <button type="button" className="secondary small" data-testid="queue-apply" onClick={() => setHeld(data && { siteId, feed: holdFeed(data.events ?? []) })}>
                  Показать по порядку
                </button>
              </>
            ) : (
              <span className="muted">Ожидающие проверки идут первыми, новые сверху.</span>
            )}
          </div>
          <TableScroll label="Лента событий">
            <table className="grid feed cards" data-testid="event-feed">
              <thead>
                <tr>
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
                    className={[event.reviewStatus === 'pending' ? 'pending' : '', shown.changed.has(event.id) ? 'changed' : ''].join(' ').trim() || undefined}
                  >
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
                      <CameraLink cameraId={event.cameraId}>{cameraName(event.cameraId)}</CameraLink>
                      <div className="muted small">{siteName(sites, event.siteId)}</div>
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
                            requestAnimationFrame(() =>
                              document
                                .querySelector<HTMLElement>(`tr[data-event-id="${CSS.escape(event.id)}"] button.decide-${asked}`)
                                ?.focus(),
                            );
                          }}
                        />
                      ) : (
                        <>
                          {/* Not disabled: a decision made elsewhere must not take the focus off the button. */}
                          <button
                            type="button"
                            className="decide-confirm"
                            aria-disabled={busy !== null || event.reviewStatus === 'confirmed' ? 'true' : undefined}
                            aria-label={`Подтвердить: ${event.title}, ${formatTime(event.occurredAt)}`}
                            onClick={() => decide(event, 'confirm')}
                          >
                            Подтвердить
                          </button>
                          <button
                            type="button"
                            className="secondary decide-dismiss"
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
                {feed.length === 0 && <EmptyRow columns={6}>Событий нет.</EmptyRow>}
              </tbody>
            </table>
          </TableScroll>
          </div>

          <h2>
            Посещаемость за {data.attendance.date} — {siteId ? siteName(sites, siteId) : 'все объекты'}
          </h2>
          <div data-testid="dashboard-attendance">
            <AttendanceSummaryLine summary={data.attendance.summary} />
            <AttendanceTable rows={data.attendance.rows} />
          </div>

          <h2>Объекты</h2>
          <div className="site-cards">
            {sites.map((site) => (
              <div key={site.id} className={`panel site-card${site.id === siteId ? ' selected' : ''}`}>
                <strong>{site.name}</strong>
                <div className="muted">{site.location}</div>
                <div>Камер: {site.cameraCount}</div>
              </div>
            ))}
          </div>

          <h2>Камеры ({data.cameras?.length ?? 0})</h2>
          <TableScroll label="Камеры">
            <table className="grid" data-testid="camera-table">
              <thead>
                <tr>
                  <th>Камера</th>
                  <th>Объект</th>
                  <th>Зона</th>
                  <th>Статус</th>
                  <th>Разрешение</th>
                  <th>Запись</th>
                </tr>
              </thead>
              <tbody>
                {(data.cameras ?? []).map((camera) => (
                  <tr key={camera.id}>
                    <td>
                      <CameraLink cameraId={camera.id}>{camera.name}</CameraLink>
                    </td>
                    <td>{siteName(sites, camera.siteId)}</td>
                    <td>{camera.zone}</td>
                    <td>
                      <StatusBadge code={camera.status} label={cameraStatusLabel(camera.status)} />
                    </td>
                    <td>{camera.resolution}</td>
                    <td>{camera.recording ? 'Идёт' : 'Нет'}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </TableScroll>

          <h2>Возможности системы</h2>
          <p className="banner-info" data-testid="bootstrap-notice">
            {data.notice}
          </p>
          <TableScroll label="Возможности системы">
            <table className="grid" data-testid="capabilities">
              <thead>
                <tr>
                  <th>Возможность</th>
                  <th>Статус</th>
                  <th>Пояснение</th>
                </tr>
              </thead>
              <tbody>
                {data.capabilities.map((capability) => (
                  <tr key={capability.id}>
                    <td>{capability.label}</td>
                    <td>
                      <StatusBadge code={capability.status} label={capabilityStatusLabel(capability.status)} />
                    </td>
                    <td>{capability.reason}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </TableScroll>
        </>
      )}
    </section>
  );
}

/**
 * Asks before an earlier decision is reversed: attendance and traffic follow
 * the decision at once. When the event was decided elsewhere after the
 * operator saw it (`seen`), the question says so.
 */
function ReversalQuestion({
  event,
  decision,
  seen,
  onYes,
  onNo,
}: {
  event: Event;
  decision: Decision;
  seen?: string;
  onYes: () => void;
  onNo: () => void;
}) {
  const keep = useRef<HTMLButtonElement>(null);
  useEffect(() => keep.current?.focus(), []);
  const was = reviewStatusLabel(event.reviewStatus).toLowerCase();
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
        {seen !== undefined
          ? `Пока вы смотрели, событие ${was} в другом месте (вы видели: ${reviewStatusLabel(seen).toLowerCase()}).`
          : `Событие уже ${was}.`}{' '}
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
