import { useMemo } from 'react';
import type { ScreenProps } from '../../app/routes';
import { apiGet } from '../../api/client';
import type { AuditEntry, Bootstrap } from '../../api/types';
import type { components } from '../../api/schema';
import { useShared } from '../../api/sharedResource';
import { bootstrapResource, scenariosResource } from '../../lib/resources';
import { useLoad } from '../../api/useLoad';
import { CameraLink, EmptyRow, ErrorBanner, Progress, TableScroll } from '../../lib/parts';
import { describeValue, looksLikeScenario, parseRecord, recordChanges, scenarioWords } from './auditView';
import { looksLikeSettings, settingFields, settingsChanges, zoneWords } from '../recording/settingsWords';
import { formatDateTime } from '../../lib/demoTime';
import { cameraTitle } from '../../lib/cameras';
import { formatHash } from '../../lib/hashRoute';
import { auditActionLabel, kAuditActions } from '../../lib/labels';
import './audit.css';

type ScenarioList = components['schemas']['ScenarioList'];

const kPageSize = 20;

/** Who made a change, in words. */
const kActors: Record<string, string> = {
  'local-demo-operator': 'оператор консоли',
  'demo-seeder': 'генератор демо-данных',
};

/** Names of the records an audit entry can point at, by id, and which of them are cameras. */
interface Names {
  names: Map<string, string>;
  /** Each camera in full ("name · zone — site"), for records that name a camera by id. */
  cameras: Map<string, string>;
}

/** The names of the records of the dashboard answer and the scenario lists, which other screens share. */
function namesOf(view: Bootstrap | null, scenarios: ScenarioList | null): Names {
  const names = new Map<string, string>([['local-demo', 'демо-стенд']]);
  const sites = new Map((view?.sites ?? []).map((site) => [site.id, site.name]));
  for (const site of view?.sites ?? []) names.set(site.id, `объект «${site.name}»`);
  for (const person of view?.people ?? []) names.set(person.id, person.name);
  for (const camera of view?.cameras ?? []) names.set(camera.id, `камера «${camera.name}», ${sites.get(camera.siteId) ?? camera.siteId}`);
  for (const event of view?.events ?? []) names.set(event.id, `событие «${event.title}»`);
  for (const scenario of [...(scenarios?.scenarios ?? []), ...(scenarios?.archivedScenarios ?? [])]) {
    names.set(scenario.id, `сценарий «${scenario.name}»`);
  }
  const cameras = new Map((view?.cameras ?? []).map((camera) => [camera.id, cameraTitle(camera, sites.get(camera.siteId) ?? 'объект не найден')]));
  return { names, cameras };
}

/** Lines of words as a list. */
function Lines({ lines, testId }: { lines: readonly string[]; testId?: string }) {
  if (lines.length === 0) return <span className="muted">без изменений</span>;
  return (
    <ul className="changes" data-testid={testId}>
      {lines.map((line, i) => (
        <li key={i}>{line}</li>
      ))}
    </ul>
  );
}

/** A record kept whole (an archived scenario, settings): its fields in words, folded. */
function WholeRecord({ record, cameraName }: { record: unknown; cameraName: (id: string) => string }) {
  if (looksLikeScenario(record)) {
    return (
      <details data-testid="audit-record">
        <summary>
          сценарий «{record.name}», версия {record.revision}
        </summary>
        <dl className="record-fields">
          {scenarioWords(record, cameraName).map((field) => (
            <div key={field.label}>
              <dt>{field.label}</dt>
              <dd>{field.value}</dd>
            </div>
          ))}
        </dl>
      </details>
    );
  }
  if (looksLikeSettings(record)) {
    return (
      <details data-testid="audit-record">
        <summary>настройки записи</summary>
        <Lines
          lines={[
            ...settingFields.map((field) => `${field.label}: ${field.describe(record[field.key])}`),
            ...(record.zones ?? []).map((zone) => `Зона ${zoneWords(zone)}`),
          ]}
        />
      </details>
    );
  }
  // A record of a kind this console does not know: its fields as they are.
  return (
    <details data-testid="audit-record">
      <summary>запись целиком</summary>
      <pre>{JSON.stringify(record, null, 2)}</pre>
    </details>
  );
}

/** A before/after value: what a change of a record did, a record kept whole, or a short value in words. */
function Value({ text, other, side, cameraName }: { text?: string; other?: string; side: 'before' | 'after'; cameraName: (id: string) => string }) {
  if (!text) return <span className="muted">—</span>;
  const record = parseRecord(text);
  if (record === null) return <span>{describeValue(text)}</span>;
  const otherRecord = parseRecord(other);
  if (otherRecord === null) return <WholeRecord record={record} cameraName={cameraName} />;
  // Both sides are records: the difference is shown once, in the "after" column.
  if (side === 'before') return <span className="muted">см. изменения →</span>;
  if (looksLikeSettings(otherRecord) && looksLikeSettings(record)) {
    return <Lines lines={settingsChanges(otherRecord, record)} testId="audit-changes" />;
  }
  return (
    <Lines
      lines={recordChanges(otherRecord, record).map((change) => `${change.path}: ${change.before ?? 'нет'} → ${change.after ?? 'нет'}`)}
      testId="audit-changes"
    />
  );
}

export default function Audit({ query }: ScreenProps) {
  const audit = useLoad(() => apiGet('/audit'), 'audit');
  const view = useShared(bootstrapResource);
  const scenarios = useShared(scenariosResource);
  const names = useMemo(() => (view.data ? namesOf(view.data, scenarios.data) : null), [view.data, scenarios.data]);
  const action = query.get('action') ?? '';
  const target = query.get('target') ?? '';
  const nameOf = (id: string) => names?.names.get(id);
  const cameraName = (id: string) => names?.cameras.get(id) ?? 'камера не найдена';

  const newestFirst = [...(audit.data?.entries ?? [])].reverse();
  const needle = target.trim().toLowerCase();
  const matching = newestFirst.filter(
    (entry) =>
      (!action || entry.action === action) &&
      (!needle || entry.targetId.toLowerCase().includes(needle) || (nameOf(entry.targetId) ?? '').toLowerCase().includes(needle)),
  );
  const pages = Math.max(1, Math.ceil(matching.length / kPageSize));
  const asked = Number(query.get('page') ?? '1');
  // A page number out of range (an old link) shows the nearest page.
  const page = Number.isInteger(asked) ? Math.min(Math.max(asked, 1), pages) : 1;
  const shown = matching.slice((page - 1) * kPageSize, page * kPageSize);
  const actions = [...new Set([...kAuditActions, ...newestFirst.map((entry) => entry.action)])];

  /** Changes the filter or the page; a change of filter starts again at the first page. */
  const show = (change: { action?: string; target?: string; page?: number }, replace = false) => {
    const next = { action, target, ...change, page: change.page ?? 1 };
    const hash = formatHash('/audit', { action: next.action, target: next.target, page: next.page > 1 ? String(next.page) : undefined });
    if (replace) window.location.replace(hash);
    else window.location.hash = hash;
  };

  return (
    <section className="audit-screen">
      <h1>Журнал аудита</h1>
      <div className="toolbar">
        <label>
          Действие
          <select value={action} onChange={(e) => show({ action: e.target.value })} data-testid="audit-action">
            <option value="">Все действия</option>
            {actions.map((code) => (
              <option key={code} value={code}>
                {auditActionLabel(code)}
              </option>
            ))}
          </select>
        </label>
        <label>
          Объект записи
          <input type="search" value={target} onChange={(e) => show({ target: e.target.value }, true)} placeholder="имя или идентификатор" data-testid="audit-target" />
        </label>
        <button type="button" className="secondary" onClick={audit.reload} disabled={audit.loading}>
          Обновить
        </button>
        <span className="muted">Новые записи сверху; время в зоне Asia/Vladivostok.</span>
      </div>
      <ErrorBanner message={audit.error} onRetry={audit.reload} />
      <Progress active={audit.loading} />
      {audit.data && (
        <>
          <p className="muted" data-testid="audit-count">
            Записей: {matching.length}
            {matching.length !== newestFirst.length ? ` из ${newestFirst.length}` : ''}.
          </p>
          <TableScroll label="Записи журнала">
            <table className="grid audit cards" data-testid="audit-log">
              <thead>
                <tr>
                  <th>Время</th>
                  <th>Действие</th>
                  <th>Объект</th>
                  <th>Было</th>
                  <th>Стало</th>
                  <th>Кто</th>
                </tr>
              </thead>
              <tbody>
                {shown.map((entry: AuditEntry) => (
                  <tr key={entry.id} data-action={entry.action}>
                    <td className="nowrap">{formatDateTime(entry.at)}</td>
                    <td>
                      <strong>{auditActionLabel(entry.action)}</strong>
                    </td>
                    <td data-label="Объект" data-testid="audit-target-name">
                      {names?.cameras.has(entry.targetId) ? (
                        <CameraLink cameraId={entry.targetId}>{nameOf(entry.targetId)}</CameraLink>
                      ) : (
                        (nameOf(entry.targetId) ?? entry.targetId)
                      )}
                      {nameOf(entry.targetId) && <div className="muted small">{entry.targetId}</div>}
                    </td>
                    <td data-label="Было">
                      <Value text={entry.before} other={entry.after} side="before" cameraName={cameraName} />
                    </td>
                    <td data-label="Стало">
                      <Value text={entry.after} other={entry.before} side="after" cameraName={cameraName} />
                    </td>
                    <td className="muted" data-label="Кто">{kActors[entry.actor] ?? entry.actor}</td>
                  </tr>
                ))}
                {shown.length === 0 && <EmptyRow columns={6}>{newestFirst.length === 0 ? 'Журнал пуст.' : 'Нет записей для выбранного фильтра.'}</EmptyRow>}
              </tbody>
            </table>
          </TableScroll>
          <div className="toolbar pager">
            <button type="button" className="secondary" disabled={page <= 1} onClick={() => show({ page: page - 1 })}>
              ← Новее
            </button>
            <span data-testid="audit-page">
              Страница {page} из {pages}
            </span>
            <button type="button" className="secondary" disabled={page >= pages} onClick={() => show({ page: page + 1 })}>
              Старше →
            </button>
          </div>
        </>
      )}
    </section>
  );
}
