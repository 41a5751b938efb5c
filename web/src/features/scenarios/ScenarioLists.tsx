import type { ChangeEvent } from 'react';
import type { Scenario } from './scenario';

/** A toggle of the list refused because the scenario changed elsewhere meanwhile: what the operator asked, and the scenario now. */
export interface ListQuestion {
  id: string;
  name: string;
  wanted: boolean;
  /** The scenario as stored now; null when it is no longer active (archived elsewhere). */
  fresh: Scenario | null;
}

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
  onToggle: (scenario: Scenario) => void;
  onDuplicate: (scenario: Scenario) => void;
  onExport: (scenario: Scenario) => void;
  onImport: (file: File) => void;
  question: ListQuestion | null;
  onQuestionYes: () => void;
  onQuestionNo: () => void;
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
            <li key={s.id} className={s.id === props.currentId ? 'current' : undefined} data-scenario-id={s.id}>
              <div className="scenario-line">
                <button
                  type="button"
                  className="link"
                  aria-current={s.id === props.currentId ? 'true' : undefined}
                  onClick={() => props.onOpen(s)}
                >
                  {s.name}
                </button>
                <span className="muted">в.{s.revision}</span>
              </div>
              <div className="scenario-tools">
                <label className="check">
                  <input
                    type="checkbox"
                    checked={s.enabled}
                    aria-disabled={props.busy ? 'true' : undefined}
                    data-testid={`enable-${s.id}`}
                    onChange={() => !props.busy && props.onToggle(s)}
                  />
                  Включён<span className="visually-hidden">: {s.name}</span>
                </label>
                <button type="button" className="secondary small" data-testid={`duplicate-${s.id}`} onClick={() => props.onDuplicate(s)}>
                  Копия<span className="visually-hidden">: {s.name}</span>
                </button>
                <button type="button" className="secondary small" data-testid={`export-${s.id}`} onClick={() => props.onExport(s)}>
                  Экспорт<span className="visually-hidden">: {s.name}</span>
                </button>
              </div>
              {props.question?.id === s.id && (
                <ToggleQuestion question={props.question} onYes={props.onQuestionYes} onNo={props.onQuestionNo} />
              )}
            </li>
          ))}
        </ul>
        <div className="toolbar list-actions">
          <button type="button" className="secondary" onClick={props.onNew}>
            Новый сценарий
          </button>
          <label className="file-button">
            Импорт из файла JSON
            <input
              type="file"
              accept="application/json,.json"
              data-testid="import-scenario"
              onChange={(e: ChangeEvent<HTMLInputElement>) => {
                const file = e.target.files?.[0];
                // Cleared, so that the same file can be chosen again after a fix.
                e.target.value = '';
                if (file) props.onImport(file);
              }}
            />
          </label>
        </div>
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

/** Asks again when a toggle from the list met a version saved elsewhere. */
function ToggleQuestion({ question, onYes, onNo }: { question: ListQuestion; onYes: () => void; onNo: () => void }) {
  const { fresh, wanted } = question;
  const verb = wanted ? 'включить' : 'выключить';
  return (
    <div className="list-question" role="group" aria-label="Сценарий изменён в другом месте" data-testid="toggle-question">
      <p>
        {fresh === null
          ? `Сценарий «${question.name}» перенесён в архив в другом месте: ваше изменение не сохранено.`
          : `Пока вы смотрели, сценарий «${question.name}» сохранён в другом месте (версия ${fresh.revision}, сейчас ${fresh.enabled ? 'включён' : 'выключен'}). Ваше изменение не сохранено. ${wanted === fresh.enabled ? '' : `Всё равно ${verb} версию ${fresh.revision}?`}`}
      </p>
      {fresh !== null && wanted !== fresh.enabled && (
        <button type="button" className="small" data-testid="toggle-yes" onClick={onYes}>
          Да, {verb}
        </button>
      )}
      <button type="button" className="secondary small" data-testid="toggle-no" autoFocus onClick={onNo}>
        {fresh !== null && wanted !== fresh.enabled ? 'Оставить как есть' : 'Понятно'}
      </button>
    </div>
  );
}
