import { useState } from 'react';
import type { components } from '../../api/schema';
import { formatDateTime } from '../../lib/demoTime';
import { actionStatuses, actionTargetLabel, actionTypeLabel, dispositions } from './scenario';

/** A stored simulation run as the server gives it. */
export type ScenarioRun = components['schemas']['ScenarioRun'];

const dispositionTone: Readonly<Record<string, string>> = {
  planned: 'ok',
  review_required: 'warn',
  cooldown: 'warn',
  no_match: 'bad',
  inactive: 'bad',
};

/** The disposition of a run as a badge, in words; the code stays in an attribute for tests and tools. */
export function DispositionBadge({ disposition }: { disposition: string }) {
  return (
    <span className={`badge ${dispositionTone[disposition] ?? ''}`} data-testid="run-disposition" data-disposition={disposition}>
      {dispositions[disposition] ?? 'Результат проверки'}
    </span>
  );
}

/** One run in full: disposition, reasons, matched events and the planned actions. */
export default function RunView({ run }: { run: ScenarioRun }) {
  return (
    <div className="run" data-testid="run">
      <div>
        <DispositionBadge disposition={run.disposition} />{' '}
        <span className="muted">
          {run.scenarioName}, версия {run.revision} · проверка {formatDateTime(run.createdAt)} · {run.inputEvents?.length ?? 0}{' '}
          событ.
        </span>
      </div>
      <ul className="reasons" data-testid="run-reasons">
        {(run.reasons ?? []).map((reason) => (
          <li key={reason}>{reason}</li>
        ))}
      </ul>
      {run.matched && (
        <p>
          Совпали события: {(run.matchedEventIds ?? []).join(', ')}; последнее в {formatDateTime(run.matchedAt)}
        </p>
      )}
      <div className="table-scroll">
      <table className="grid planned-actions">
        <thead>
          <tr>
            <th scope="col">Действие</th>
            <th scope="col">Получатель</th>
            <th scope="col">Статус</th>
          </tr>
        </thead>
        <tbody>
          {(run.actions ?? []).map((a) => (
            <tr key={a.id}>
              <td>
                {actionTypeLabel(a.type)} <span className="muted">({a.id})</span>
              </td>
              <td>{actionTargetLabel(a.target)}</td>
              <td data-status={a.status}>{actionStatuses[a.status] ?? '—'}</td>
            </tr>
          ))}
        </tbody>
      </table>
      </div>
      <p className="muted note">Симуляция: ничего не отправлено и никакие устройства не переключены.</p>
    </div>
  );
}

/** The stored runs, newest first, each opening to its details; with a scenario open, only its runs unless asked. */
export function RunHistory({ runs, scenarioId }: { runs: readonly ScenarioRun[]; scenarioId: string | null }) {
  const [onlyThisScenario, setOnlyThisScenario] = useState(true);
  const shown = runs.filter((r) => !onlyThisScenario || scenarioId === null || r.scenarioId === scenarioId);
  return (
    <div className="panel" data-testid="run-history">
      <h2>История проверок</h2>
      {scenarioId !== null && (
        <label className="check">
          <input type="checkbox" checked={onlyThisScenario} onChange={(e) => setOnlyThisScenario(e.target.checked)} />
          Только этот сценарий
        </label>
      )}
      {shown.length === 0 && <p className="muted">Проверок пока не было.</p>}
      <ol className="run-history">
        {shown.map((r) => (
          <li key={r.id}>
            <details>
              <summary>
                <DispositionBadge disposition={r.disposition} /> {r.scenarioName}{' '}
                <span className="muted">
                  в.{r.revision} · {formatDateTime(r.createdAt)}
                </span>
              </summary>
              <RunView run={r} />
            </details>
          </li>
        ))}
      </ol>
    </div>
  );
}
