import type { Scenario } from './scenario';

export interface ScenarioListsProps {
  scenarios: readonly Scenario[];
  templates: readonly Scenario[];
  archived: readonly Scenario[];
  currentId?: string;
  busy: boolean;
  onOpen: (scenario: Scenario) => void;
  onNew: () => void;
  onTemplate: (template: Scenario) => void;
  onRestore: (scenario: Scenario) => void;
}

/** The left column of the workbench: active scenarios, templates and the archive. */
export default function ScenarioLists(props: ScenarioListsProps) {
  return (
    <div className="scenario-lists">
      <section className="panel" data-testid="active-scenarios" aria-labelledby="active-scenarios-title">
        <h2 id="active-scenarios-title">Активные</h2>
        {props.scenarios.length === 0 && <p className="muted">Сценариев пока нет.</p>}
        <ul className="scenario-items">
          {props.scenarios.map((s) => (
            <li key={s.id} className={s.id === props.currentId ? 'current' : undefined}>
              <button
                type="button"
                className="link"
                aria-current={s.id === props.currentId ? 'true' : undefined}
                onClick={() => props.onOpen(s)}
              >
                {s.name}
              </button>
              <span className="muted">в.{s.revision}</span>
              {!s.enabled && <span className="badge">выключен</span>}
            </li>
          ))}
        </ul>
        <button type="button" className="secondary" onClick={props.onNew}>
          Новый сценарий
        </button>
      </section>
      <section className="panel" data-testid="templates" aria-labelledby="templates-title">
        <h2 id="templates-title">Шаблоны</h2>
        <ul className="scenario-items">
          {props.templates.map((t) => (
            <li key={t.id}>
              <button type="button" className="link" data-testid={t.id} title={t.description} onClick={() => props.onTemplate(t)}>
                {t.name}
              </button>
              {t.requireReview && <span className="badge warn">проверка</span>}
            </li>
          ))}
        </ul>
      </section>
      <section className="panel" data-testid="archived-scenarios" aria-labelledby="archived-title">
        <h2 id="archived-title">Архив</h2>
        {props.archived.length === 0 && <p className="muted">Архив пуст.</p>}
        <ul className="scenario-items">
          {props.archived.map((s) => (
            <li key={s.id}>
              <span>
                {s.name} <span className="muted">в.{s.revision}</span>
              </span>
              <button
                type="button"
                className="secondary small"
                aria-disabled={props.busy ? 'true' : undefined}
                data-testid={`restore-${s.id}`}
                onClick={() => props.onRestore(s)}
              >
                Восстановить
              </button>
            </li>
          ))}
        </ul>
      </section>
    </div>
  );
}
