import type { ScreenProps } from '../../app/routes';
import { apiGet } from '../../api/client';
import { useLoad } from '../../api/useLoad';
import { useShared } from '../../api/sharedResource';
import { EmptyRow, ErrorBanner, Progress, StatusBadge, TableScroll, siteName } from '../../lib/parts';
import { bootstrapResource, kSlowPollMs, scenariosResource } from '../../lib/resources';
import { cameraSettingsHash } from '../../lib/cameras';
import { formatHash } from '../../lib/hashRoute';
import { formatTime } from '../../lib/demoTime';
import { cameraStatusLabel, eventTypeLabel, reviewStatusLabel } from '../../lib/labels';
import ZonePreview from '../recording/ZonePreview';
import { settingFields } from '../recording/settingsWords';
import { sortFeed } from '../review/eventFeed';
import './cameras.css';

/** How many of a camera's events its page lists; the rest are a link to the filtered queue. */
const kRecentEvents = 10;

/**
 * A camera's page: its name and site, its recording settings and zones to
 * look at (the editor is one link away), its recent events and the
 * scenarios that name it. Every mention of a camera in the console leads here.
 */
export default function CameraPage({ params }: ScreenProps) {
  const cameraId = params.id ?? '';
  const view = useShared(bootstrapResource, { poll: true });
  const scenarios = useShared(scenariosResource, { poll: true });
  const settings = useLoad(() => apiGet('/cameras/{id}/recording-settings', { path: { id: cameraId } }), cameraId, { pollMs: kSlowPollMs });
  const data = view.data;
  const camera = data?.cameras?.find((c) => c.id === cameraId);
  const sites = data?.sites ?? [];
  const events = sortFeed((data?.events ?? []).filter((e) => e.cameraId === cameraId));
  const named = scenarios.data
    ? [...scenarios.data.scenarios.map((s) => ({ scenario: s, archived: false })), ...(scenarios.data.archivedScenarios ?? []).map((s) => ({ scenario: s, archived: true }))].filter(
        ({ scenario }) => scenario.cameraId === cameraId,
      )
    : [];
  const stored = settings.current ? settings.data?.settings : undefined;

  if (data && !camera) {
    return (
      <section className="camera-page">
        <h1>Камера не найдена</h1>
        <p>
          Такой камеры нет: возможно, демо-данные созданы заново. <a href="#/">На обзор</a>
        </p>
      </section>
    );
  }

  return (
    <section className="camera-page">
      <h1 data-testid="camera-title">{camera ? `Камера «${camera.name}»` : 'Камера'}</h1>
      <ErrorBanner message={view.error} onRetry={view.reload} />
      <Progress active={!data && view.loading} />
      {camera && (
        <dl className="camera-facts" data-testid="camera-facts">
          <div>
            <dt>Объект</dt>
            <dd>{siteName(sites, camera.siteId)}</dd>
          </div>
          <div>
            <dt>Зона наблюдения</dt>
            <dd>{camera.zone}</dd>
          </div>
          <div>
            <dt>Статус</dt>
            <dd>
              <StatusBadge code={camera.status} label={cameraStatusLabel(camera.status)} />
            </dd>
          </div>
          <div>
            <dt>Разрешение</dt>
            <dd>{camera.resolution}</dd>
          </div>
        </dl>
      )}

      <div className="camera-layout">
        <section aria-labelledby="camera-recording">
          <div className="section-head">
            <h2 id="camera-recording">Запись и зоны</h2>
            <a className="button-link" href={cameraSettingsHash(cameraId)} data-testid="edit-settings">
              Изменить
            </a>
          </div>
          <ErrorBanner message={settings.error} onRetry={settings.reload} />
          <Progress active={settings.loading && !stored}>Загрузка настроек…</Progress>
          {stored && (
            <>
              <ZonePreview settings={stored} />
              <dl className="camera-facts settings-facts" data-testid="camera-settings">
                {settingFields
                  .filter((field) => field.key !== 'version')
                  .map((field) => (
                    <div key={field.key}>
                      <dt>{field.label}</dt>
                      <dd>{field.describe(stored[field.key])}</dd>
                    </div>
                  ))}
              </dl>
            </>
          )}
        </section>

        <section aria-labelledby="camera-events">
          <div className="section-head">
            <h2 id="camera-events">Последние события</h2>
            <a href={formatHash('/', { cameraId })} data-testid="camera-queue-link">
              Все события камеры в очереди
            </a>
          </div>
          <TableScroll label="Последние события камеры">
            <table className="grid cards" data-testid="camera-events">
              <thead>
                <tr>
                  <th>Время</th>
                  <th>Событие</th>
                  <th>Статус</th>
                </tr>
              </thead>
              <tbody>
                {events.slice(0, kRecentEvents).map((event) => (
                  <tr key={event.id} data-event-id={event.id}>
                    <td data-label="Время">{formatTime(event.occurredAt)}</td>
                    <td>
                      {event.title}
                      <div className="muted small">{eventTypeLabel(event.type)}</div>
                    </td>
                    <td>
                      <StatusBadge code={event.reviewStatus} label={reviewStatusLabel(event.reviewStatus)} />
                    </td>
                  </tr>
                ))}
                {events.length === 0 && <EmptyRow columns={3}>У камеры нет событий.</EmptyRow>}
              </tbody>
            </table>
          </TableScroll>
          {events.length > kRecentEvents && <p className="muted">Показаны {kRecentEvents} последних из {events.length}.</p>}

          <h2 id="camera-scenarios">Сценарии камеры</h2>
          <ErrorBanner message={scenarios.error} onRetry={scenarios.reload} />
          {scenarios.data && (
            <ul className="camera-scenarios" data-testid="camera-scenarios" aria-labelledby="camera-scenarios">
              {named.map(({ scenario, archived }) => (
                <li key={scenario.id}>
                  <a href={formatHash('/scenarios', { scenario: scenario.id })}>{scenario.name}</a>{' '}
                  {archived ? <span className="badge">в архиве</span> : !scenario.enabled && <span className="badge">выключен</span>}
                </li>
              ))}
              {named.length === 0 && <li className="muted">Сценариев с этой камерой нет.</li>}
            </ul>
          )}
        </section>
      </div>
    </section>
  );
}
