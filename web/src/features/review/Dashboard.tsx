import type { ScreenProps } from '../../app/routes';
import type { Event } from '../../api/types';
import { useShared } from '../../api/sharedResource';
import { CameraLink, ErrorBanner, Progress, StatusBadge, TableScroll, siteName } from '../../lib/parts';
import { bootstrapResource, kQueuePollMs, siteAttendanceResource } from '../../lib/resources';
import { formatHash } from '../../lib/hashRoute';
import { formatDateTime } from '../../lib/demoTime';
import { cameraStatusLabel, capabilityStatusLabel } from '../../lib/labels';
import { AttendanceTable, AttendanceSummaryLine } from '../reports/AttendanceTable';
import { replaceEvent } from './eventFeed';
import { applyFilters, filterParams, kNoFilters, parseFilters, withFilter, type EventFilters, type FilterKey } from './eventFilters';
import FilterBar from './FilterBar';
import ReviewQueue, { type ReviewQueueProps } from './ReviewQueue';
import './dashboard.css';

export default function Dashboard({ query }: ScreenProps) {
  // The one dashboard answer the header reads too, kept current by its poll:
  // a review made in another tab or window shows here within seconds.
  const view = useShared(bootstrapResource, { poll: true });
  const data = view.data;
  const { filters, unknown } = parseFilters(query);
  const siteId = filters.siteId;
  // A chosen site's attendance is a report of its own, kept current with the queue.
  const siteAttendance = useShared(siteId && data ? siteAttendanceResource(siteId, data.date) : null, { poll: true });
  const attendance = siteId ? siteAttendance : null;

  const sites = data?.sites ?? [];
  const cameras = data?.cameras ?? [];
  const events = data?.events ?? [];
  const people = data?.people ?? [];
  const context = { cameras, asOf: data?.asOf ?? '' };
  const filtered = applyFilters(events, filters, context);
  const shownCameras = siteId ? cameras.filter((c) => c.siteId === siteId) : cameras;

  const go = (next: EventFilters) => {
    window.location.hash = formatHash('/', filterParams(next));
  };
  const setFilter = (key: FilterKey, value: string) => go(withFilter(filters, key, value, context));

  const onEvent = (event: Event) => view.update((now) => ({ ...now, events: replaceEvent(now.events ?? [], event) }));
  const onReviewed: ReviewQueueProps['onReviewed'] = (answer) => {
    // The review's answer holds the attendance of every site; a chosen site's own report is read again.
    view.update((now) => ({ ...now, events: replaceEvent(now.events ?? [], answer.event), attendance: answer.attendance }));
    attendance?.refresh();
  };

  const report = siteId ? attendance?.data : data?.attendance;

  return (
    <section className="dashboard">
      <h1>Обзор демонстрационного дня</h1>
      {data && (
        <p className="muted dashboard-clock">
          Демо-день {data.date}, часы демо: {formatDateTime(data.asOf)} ({data.timezone}). Обновляется каждые {kQueuePollMs / 1000} с.
        </p>
      )}
      <ErrorBanner message={view.error} onRetry={view.reload} />
      <Progress active={view.loading && !data} />
      {data && (
        <>
          <FilterBar view={data} filters={filters} shown={filtered.length} unknown={unknown} onChange={setFilter} onReset={() => go(kNoFilters)} />
          <ReviewQueue
            events={events}
            filtered={filtered}
            filterKey={JSON.stringify(filters)}
            personName={(id) => (id ? (people.find((p) => p.id === id)?.name ?? 'человек не найден') : '—')}
            cameraName={(id) => cameras.find((c) => c.id === id)?.name ?? 'камера не найдена'}
            siteName={(id) => siteName(sites, id)}
            onEvent={onEvent}
            onReviewed={onReviewed}
          />

          <h2>
            Посещаемость за {data.attendance.date} — {siteId ? siteName(sites, siteId) : 'все объекты'}
          </h2>
          <ErrorBanner message={attendance?.error ?? null} onRetry={attendance?.reload} />
          {report && (
            <div data-testid="dashboard-attendance">
              <AttendanceSummaryLine summary={report.summary} />
              <AttendanceTable rows={report.rows} />
            </div>
          )}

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

          <h2>Камеры ({shownCameras.length})</h2>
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
                {shownCameras.map((camera) => (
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
