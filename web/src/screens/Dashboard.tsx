import { useState } from 'react';
import type { ScreenProps } from '../app/routes';
import { apiGet, apiPost, messageOf } from '../api/client';
import type { Attendance, Bootstrap, Event, ReviewAnswer } from '../api/types';
import { useLoad } from '../api/useLoad';
import { EmptyRow, ErrorBanner, Progress, SitePicker, StatusBadge, siteName } from '../app/parts';
import { formatHash } from '../lib/hashRoute';
import { formatDateTime, formatTime } from '../lib/demoTime';
import { pendingCount, replaceEvent, sortFeed } from '../lib/eventFeed';
import { cameraStatusLabel, capabilityStatusLabel, eventTypeLabel, reviewStatusLabel } from '../lib/labels';
import { AttendanceTable, AttendanceSummaryLine } from './AttendanceTable';
import './dashboard.css';

type Decision = 'confirm' | 'dismiss';

/** The attendance panel's report, and whether it came from a review (all sites). */
interface ShownAttendance {
  report: Attendance;
  afterReview: boolean;
}

export default function Dashboard({ query }: ScreenProps) {
  const siteId = query.get('siteId') ?? '';
  const view = useLoad(() => apiGet<Bootstrap>('/bootstrap', { siteId }), siteId);
  const [events, setEvents] = useState<{ key: Bootstrap | null; list: Event[] }>({ key: null, list: [] });
  const [attendance, setAttendance] = useState<{ key: Bootstrap | null; shown: ShownAttendance | null }>({ key: null, shown: null });
  const [busy, setBusy] = useState<string | null>(null);
  const [reviewError, setReviewError] = useState<{ eventId: string; message: string } | null>(null);

  const data = view.data;
  // Local changes (reviews) apply to the view they were made on.
  const feed = data && events.key === data ? events.list : (data?.events ?? []);
  const shown: ShownAttendance | null =
    data && attendance.key === data && attendance.shown ? attendance.shown : data ? { report: data.attendance, afterReview: false } : null;

  async function review(event: Event, decision: Decision) {
    if (!data) return;
    setBusy(event.id);
    setReviewError(null);
    try {
      const answer = await apiPost<ReviewAnswer>(`/events/${encodeURIComponent(event.id)}/review`, { decision });
      setEvents({ key: data, list: replaceEvent(feed, answer.event) });
      setAttendance({ key: data, shown: { report: answer.attendance, afterReview: true } });
    } catch (error) {
      setReviewError({ eventId: event.id, message: messageOf(error) });
    } finally {
      setBusy(null);
    }
  }

  const sites = data?.sites ?? [];
  const people = data?.people ?? [];
  const personName = (id?: string) => (id ? (people.find((p) => p.id === id)?.name ?? id) : '—');
  const cameraName = (id: string) => data?.cameras?.find((c) => c.id === id)?.name ?? id;

  return (
    <section className="dashboard">
      <h1>Обзор демонстрационного дня</h1>
      <div className="toolbar">
        <SitePicker sites={sites} value={siteId} onChange={(id) => (window.location.hash = formatHash('/', { siteId: id }))} />
        {data && (
          <span className="muted">
            Демо-день {data.date}, часы демо: {formatDateTime(data.asOf)} ({data.timezone}). Данные получены{' '}
            {formatDateTime(data.generatedAt)}.
          </span>
        )}
      </div>
      <ErrorBanner message={view.error} onRetry={view.reload} />
      <Progress active={view.loading} />
      {data && (
        <>
          <p className="banner-info" data-testid="bootstrap-notice">{data.notice}</p>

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
                  <td>{camera.name}</td>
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

          <h2>
            Лента событий{' '}
            <span className="muted">
              (ожидают проверки: <span data-testid="pending-count">{pendingCount(feed)}</span>)
            </span>
          </h2>
          <table className="grid feed" data-testid="event-feed">
            <thead>
              <tr>
                <th>Время</th>
                <th>Событие</th>
                <th>Тип</th>
                <th>Человек</th>
                <th>Камера</th>
                <th>Статус</th>
                <th>Проверка</th>
              </tr>
            </thead>
            <tbody>
              {sortFeed(feed).map((event) => (
                <tr key={event.id} data-event-id={event.id} className={event.reviewStatus === 'pending' ? 'pending' : undefined}>
                  <td>{formatTime(event.occurredAt)}</td>
                  <td>
                    {event.title}
                    {event.confidence !== undefined && <span className="muted"> · уверенность {Math.round(event.confidence * 100)}%</span>}
                  </td>
                  <td>{eventTypeLabel(event.type)}</td>
                  <td>{personName(event.personId)}</td>
                  <td>{cameraName(event.cameraId)}</td>
                  <td>
                    <StatusBadge code={event.reviewStatus} label={reviewStatusLabel(event.reviewStatus)} />
                  </td>
                  <td className="actions">
                    <button
                      type="button"
                      disabled={busy !== null || event.reviewStatus === 'confirmed'}
                      onClick={() => review(event, 'confirm')}
                    >
                      Подтвердить
                    </button>
                    <button
                      type="button"
                      className="secondary"
                      disabled={busy !== null || event.reviewStatus === 'dismissed'}
                      onClick={() => review(event, 'dismiss')}
                    >
                      Отклонить
                    </button>
                    {busy === event.id && <span className="progress"> сохранение…</span>}
                    {reviewError?.eventId === event.id && <div className="field-error" role="alert">{reviewError.message}</div>}
                  </td>
                </tr>
              ))}
              {feed.length === 0 && <EmptyRow columns={7}>Событий нет.</EmptyRow>}
            </tbody>
          </table>

          {shown && (
            <>
              <h2>
                Посещаемость за {shown.report.date}
                {shown.afterReview ? ' — все объекты, после проверки' : siteId ? ` — ${siteName(sites, siteId)}` : ''}
              </h2>
              <div data-testid="dashboard-attendance">
                <AttendanceSummaryLine summary={shown.report.summary} />
                <AttendanceTable rows={shown.report.rows} />
              </div>
            </>
          )}

          <h2>Возможности системы</h2>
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
        </>
      )}
    </section>
  );
}
