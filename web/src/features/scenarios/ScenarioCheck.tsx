import TestEvents from './TestEvents';
import RunView from './RunView';
import type { CameraOption } from './scenarioFields';
import type { Scenario, TestEvent } from './scenario';
import type { Failure, ScenarioRun } from './scenarioWorkbench';

export interface ScenarioCheckProps {
  /** The scenario the test events are built for: the stored version when there is one. */
  scenario: Scenario;
  /** The stored revision that a check runs against; null for a scenario not saved yet. */
  storedRevision: number | null;
  unsaved: boolean;
  events: readonly TestEvent[];
  cameras: readonly CameraOption[];
  busy: string | null;
  failure: Failure | null;
  lastRun: ScenarioRun | null;
  onEvents: (events: TestEvent[]) => void;
  onSimulate: () => void;
  onReload: () => void;
}

/** The check of the stored scenario on test events: the events, the button, a refusal and the last run. */
export default function ScenarioCheck(props: ScenarioCheckProps) {
  const { storedRevision, failure } = props;
  return (
    <div className="panel" data-testid="simulation">
      <h2>Проверка на тестовых событиях</h2>
      {storedRevision === null && <p className="muted">Сохраните сценарий, чтобы проверять его.</p>}
      {storedRevision !== null && props.unsaved && (
        <p className="muted">Проверяется сохранённая версия {storedRevision}: несохранённые изменения не учитываются.</p>
      )}
      <TestEvents scenario={props.scenario} events={props.events} cameras={props.cameras} onChange={props.onEvents} />
      <div className="toolbar">
        <button
          type="button"
          disabled={storedRevision === null}
          aria-disabled={props.busy !== null ? 'true' : undefined}
          onClick={props.onSimulate}
          data-testid="simulate-scenario"
        >
          {props.busy === 'simulate' ? 'Проверка…' : 'Проверить'}
        </button>
      </div>
      {failure && (
        <div className={failure.conflict ? 'banner-error' : 'field-error'} role="alert" data-testid="simulate-error">
          {failure.message}
          {failure.conflict && (
            <button type="button" className="secondary small" onClick={props.onReload}>
              Обновить
            </button>
          )}
        </div>
      )}
      {props.lastRun && (
        <div data-testid="last-run">
          <h3>Результат</h3>
          <RunView run={props.lastRun} />
        </div>
      )}
    </div>
  );
}
