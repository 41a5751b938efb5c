import { useState } from 'react';
import type { components } from '../api/schema';
import { formatDateTime } from '../lib/demoTime';
import { actionStatuses, actionTypes, dispositions } from '../lib/scenario';

/** A stored simulation run as the server gives it. */
export type ScenarioRun = components['schemas']['ScenarioRun'];

const dispositionTone: Readonly<Record<string, string>> = {
  planned: 'ok',
  review_required: 'warn',
  cooldown: 'warn',
  no_match: 'bad',
  inactive: 'bad',
};

/** The disposition of a run as a badge: its label and its code. */
export function DispositionBadge({ disposition }: { disposition: string }) {
  return (
    <span className={`badge ${dispositionTone[disposition] ?? ''}`}>
      {dispositions[disposition] ?? disposition} · <code data-testid="run-disposition">{disposition}</code>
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
          Совпали события: <code>{(run.matchedEventIds ?? []).join(', ')}</code>; последнее в {formatDateTime(run.matchedAt)}{' '}
          <span className="muted">({run.matchedAt})</span>
        </p>
      )}
      <table className="grid planned-actions">
        <thead>
          <tr>
            <th>Действие</th>
            <th>Получатель</th>
            <th>Статус</th>
          </tr>
        </thead>
        <tbody>
          {(run.actions ?? []).map((a) => (
            <tr key={a.id}>
              <td>
                {actionTypes.find((t) => t.value === a.type)?.label ?? a.type} <code>{a.id}</code>
              </td>
              <td>
                <code>{a.target}</code>
              </td>
              <td>{actionStatuses[a.status] ?? a.status}</td>
            </tr>
          ))}
        </tbody>
      </table>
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
