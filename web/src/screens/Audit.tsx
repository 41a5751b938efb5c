import type { ScreenProps } from '../app/routes';
import { apiGet } from '../api/client';
import type { AuditList } from '../api/types';
import { useLoad } from '../api/useLoad';
import { EmptyRow, ErrorBanner, Progress } from '../app/parts';
import { formatDateTime } from '../lib/demoTime';
import { auditActionLabel } from '../lib/labels';
import './audit.css';

/** A before/after value: short ones inline, long ones (settings as JSON) folded. */
function Value({ text }: { text?: string }) {
  if (!text) return <span className="muted">—</span>;
  if (text.length <= 60) return <code>{text}</code>;
  return (
    <details>
      <summary>
        <code>{text.slice(0, 48)}…</code>
      </summary>
      <pre>{text}</pre>
    </details>
  );
}

export default function Audit(_props: ScreenProps) {
  const audit = useLoad(() => apiGet<AuditList>('/audit'), 'audit');
  const entries = [...(audit.data?.entries ?? [])].reverse();

  return (
    <section>
      <h1>Журнал аудита</h1>
      <div className="toolbar">
        <button type="button" className="secondary" onClick={audit.reload} disabled={audit.loading}>
          Обновить
        </button>
        <span className="muted">Новые записи сверху; время в зоне Asia/Vladivostok.</span>
      </div>
      <ErrorBanner message={audit.error} onRetry={audit.reload} />
      <Progress active={audit.loading} />
      {audit.data && (
        <table className="grid audit" data-testid="audit-log">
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
            {entries.map((entry) => (
              <tr key={entry.id} data-action={entry.action}>
                <td className="nowrap">{formatDateTime(entry.at)}</td>
                <td>
                  {auditActionLabel(entry.action)}
                  <div className="muted small">{entry.action}</div>
                </td>
                <td>
                  <code>{entry.targetId}</code>
                </td>
                <td>
                  <Value text={entry.before} />
                </td>
                <td>
                  <Value text={entry.after} />
                </td>
                <td className="muted">{entry.actor}</td>
              </tr>
            ))}
            {entries.length === 0 && <EmptyRow columns={6}>Журнал пуст.</EmptyRow>}
          </tbody>
        </table>
      )}
    </section>
  );
}
