import { useCallback, useEffect, useState } from 'react';
import type { ScreenProps } from '../app/routes';
import { ApiError, apiGet, apiPost, messageOf } from '../api/client';
import type { components } from '../api/schema';
import { ErrorBanner, Progress } from '../app/parts';
import ScenarioEditor from './ScenarioEditor';
import type { CameraOption } from './scenarioFields';
import TestEvents from './TestEvents';
import RunView, { RunHistory, type ScenarioRun } from './RunView';
import { holdsNaN, kNotANumber } from '../lib/numbers';
import { blankScenario, fromTemplate, scenarioMessagePlace, type Scenario, type TestEvent } from '../lib/scenario';
import './scenarios.css';

type ScenarioList = components['schemas']['ScenarioList'];

/** A failure of a scenario call: its message, and whether it was a revision conflict that a reload resolves. */
interface Failure {
  message: string;
  conflict: boolean;
}

function failureOf(error: unknown): Failure {
  return { message: messageOf(error), conflict: error instanceof ApiError && error.status === 409 };
}

/** The scenario workbench: lists and templates, the editor, test events with simulation, and the run history. */
export default function Scenarios(_props: ScreenProps) {
  const [list, setList] = useState<ScenarioList | null>(null);
  const [listError, setListError] = useState<string | null>(null);
  const [loading, setLoading] = useState(false);
  const [cameras, setCameras] = useState<CameraOption[]>([]);

  const [draft, setDraft] = useState<Scenario | null>(null);
  const [stored, setStored] = useState<Scenario | null>(null);
  const [saveFailure, setSaveFailure] = useState<Failure | null>(null);
  const [actionFailure, setActionFailure] = useState<Failure | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const [busy, setBusy] = useState<string | null>(null);

  const [events, setEvents] = useState<TestEvent[]>([]);
  const [lastRun, setLastRun] = useState<ScenarioRun | null>(null);
  const [simulateFailure, setSimulateFailure] = useState<Failure | null>(null);

  const load = useCallback(async (): Promise<ScenarioList | null> => {
    setLoading(true);
    try {
      const answer = await apiGet('/scenarios');
      setList(answer);
      setListError(null);
      return answer;
    } catch (e) {
      setListError(messageOf(e));
      return null;
    } finally {
      setLoading(false);
    }
  }, []);

  useEffect(() => {
    void load();
    apiGet('/bootstrap')
      .then((answer) => {
        const sites = new Map((answer.sites ?? []).map((s) => [s.id, s.name]));
        setCameras((answer.cameras ?? []).map((c) => ({ ...c, siteName: sites.get(c.siteId) ?? c.siteId })));
      })
      .catch((e) => setListError(`Список камер не загружен: ${messageOf(e)}`));
  }, [load]);

  /** An edit of the open scenario; back at the stored version, a refusal of other values no longer applies. */
  const edit = (next: Scenario) => {
    setDraft(next);
    if (stored && JSON.stringify(next) === JSON.stringify(stored)) setSaveFailure(null);
  };

  const unsaved = draft !== null && (stored === null || JSON.stringify(draft) !== JSON.stringify(stored));

  /** Opens a scenario in the editor; a scenario of its own, or a new one (stored null). */
  const open = (scenario: Scenario, storedVersion: Scenario | null) => {
    if (unsaved && !window.confirm('Есть несохранённые изменения сценария. Открыть другой без сохранения?')) return;
    setDraft(structuredClone(scenario));
    setStored(storedVersion);
    setSaveFailure(null);
    setSimulateFailure(null);
    setActionFailure(null);
    setNotice(null);
    setLastRun(null);
    if (storedVersion?.id !== stored?.id || storedVersion === null) setEvents([]);
  };

  const run = async (label: string, action: () => Promise<void>) => {
    setBusy(label);
    try {
      await action();
    } finally {
      setBusy(null);
    }
  };

  const save = () =>
    run('save', async () => {
      if (!draft) return;
      setNotice(null);
      if (holdsNaN(draft)) {
        setSaveFailure({ message: kNotANumber, conflict: false });
        return;
      }
      setSaveFailure(null);
      try {
        const saved = await apiPost('/scenarios', draft);
        setDraft(structuredClone(saved));
        setStored(saved);
        await load();
        setNotice(`Сохранено: версия ${saved.revision}.`);
      } catch (e) {
        setSaveFailure(failureOf(e));
      }
    });

  /** After a revision conflict: the stored version of the open scenario replaces the edits. */
  const reloadStored = async () => {
    const answer = await load();
    const id = stored?.id ?? draft?.id;
    const fresh = answer?.scenarios.find((s) => s.id === id);
    setSaveFailure(null);
    setSimulateFailure(null);
    setActionFailure(null);
    if (fresh) {
      setDraft(structuredClone(fresh));
      setStored(fresh);
      setNotice(`Загружена сохранённая версия ${fresh.revision}.`);
    } else {
      setDraft(null);
      setStored(null);
      setNotice('Сценарий больше не активен: список обновлён.');
    }
  };

  const archive = () =>
    run('archive', async () => {
      if (!stored) return;
      setActionFailure(null);
      try {
        await apiPost('/scenarios/{id}/archive', { revision: stored.revision }, { path: { id: stored.id } });
        await load();
        setNotice(`Сценарий «${stored.name}» перенесён в архив.`);
        setDraft(null);
        setStored(null);
        setLastRun(null);
      } catch (e) {
        setActionFailure(failureOf(e));
      }
    });

  const restore = (scenario: Scenario) =>
    run('restore', async () => {
      setActionFailure(null);
      try {
        const restored = await apiPost('/scenarios/{id}/restore', { revision: scenario.revision }, { path: { id: scenario.id } });
        await load();
        setDraft(structuredClone(restored));
        setStored(restored);
        setEvents([]);
        setLastRun(null);
        setSaveFailure(null);
        setNotice(`Сценарий «${restored.name}» восстановлен выключенным, версия ${restored.revision}.`);
      } catch (e) {
        setActionFailure(failureOf(e));
      }
    });

  const simulate = () =>
    run('simulate', async () => {
      if (!stored) return;
      if (holdsNaN(events)) {
        setSimulateFailure({ message: kNotANumber, conflict: false });
        return;
      }
      setSimulateFailure(null);
      try {
        const result = await apiPost('/scenarios/{id}/simulate', { revision: stored.revision, events }, { path: { id: stored.id } });
        setLastRun(result);
        await load();
      } catch (e) {
        setSimulateFailure(failureOf(e));
      }
    });

  const saveError = saveFailure && !saveFailure.conflict ? { place: scenarioMessagePlace(saveFailure.message), message: saveFailure.message } : null;

  return (
    <section className="scenarios">
      <h1>Сценарии</h1>
      <div className="banner-info">
        Сценарии только моделируются на тестовых событиях: отправка уведомлений и управление устройствами отключены
        {list && !list.deliveryEnabled && ' (доставка выключена)'}.
      </div>
      <ErrorBanner message={listError} onRetry={() => void load()} />
      <Progress active={loading && !list}>Загрузка сценариев…</Progress>
      {notice && (
        <div className="banner-info" data-testid="scenario-notice">
          {notice}
        </div>
      )}
      <FailureBanner failure={actionFailure} onReload={reloadStored} testId="action-error" />
      <FailureBanner failure={saveFailure?.conflict || saveError?.place === 'form' ? saveFailure : null} onReload={reloadStored} testId="save-error" />

      <div className="scenarios-layout">
        <aside>
          <div className="panel" data-testid="active-scenarios">
            <h2>Активные</h2>
            <ScenarioItems
              scenarios={list?.scenarios ?? []}
              current={stored?.id}
              empty="Сценариев пока нет."
              onOpen={(s) => open(s, s)}
            />
            <button type="button" className="secondary" onClick={() => open(blankScenario(cameras[0]?.id ?? ''), null)}>
              Новый сценарий
            </button>
          </div>
          <div className="panel" data-testid="templates">
            <h2>Шаблоны</h2>
            <ul className="scenario-items">
              {(list?.templates ?? []).map((t) => (
                <li key={t.id}>
                  <button
                    type="button"
                    className="link"
                    data-testid={t.id}
                    title={t.description}
                    onClick={() => open(fromTemplate(t), null)}
                  >
                    {t.name}
                  </button>
                  {t.requireReview && <span className="badge warn">проверка</span>}
                </li>
              ))}
            </ul>
          </div>
          <div className="panel" data-testid="archived-scenarios">
            <h2>Архив</h2>
            {(list?.archivedScenarios ?? []).length === 0 && <p className="muted">Архив пуст.</p>}
            <ul className="scenario-items">
              {(list?.archivedScenarios ?? []).map((s) => (
                <li key={s.id}>
                  <span>
                    {s.name} <span className="muted">в.{s.revision}</span>
                  </span>
                  <button
                    type="button"
                    className="secondary small"
                    disabled={busy !== null}
                    data-testid={`restore-${s.id}`}
                    onClick={() => void restore(s)}
                  >
                    Восстановить
                  </button>
                </li>
              ))}
            </ul>
          </div>
        </aside>

        <div className="scenario-main">
          {!draft && <p className="muted">Откройте сценарий, создайте новый или начните с шаблона.</p>}
          {draft && (
            <div className="panel">
              <div className="editor-head">
                <h2>
                  {stored ? `${stored.name} · версия ${stored.revision}` : 'Новый сценарий'}
                  {unsaved && (
                    <span className="badge warn" data-testid="scenario-unsaved">
                      Не сохранено
                    </span>
                  )}
                </h2>
                <div className="toolbar">
                  <button type="button" disabled={busy !== null} onClick={() => void save()} data-testid="save-scenario">
                    {busy === 'save' ? 'Сохранение…' : 'Сохранить'}
                  </button>
                  {stored && (
                    <button
                      type="button"
                      className="secondary"
                      disabled={busy !== null || !unsaved}
                      onClick={() => edit(structuredClone(stored))}
                    >
                      Отменить изменения
                    </button>
                  )}
                  {stored && (
                    <button type="button" className="secondary" disabled={busy !== null} onClick={() => void archive()} data-testid="archive-scenario">
                      {busy === 'archive' ? 'Перенос…' : 'В архив'}
                    </button>
                  )}
                </div>
              </div>
              <ScenarioEditor draft={draft} cameras={cameras} error={saveError} onChange={edit} />
            </div>
          )}

          {draft && (
            <div className="panel" data-testid="simulation">
              <h2>Проверка на тестовых событиях</h2>
              {!stored && <p className="muted">Сохраните сценарий, чтобы проверять его.</p>}
              {stored && unsaved && (
                <p className="muted">Проверяется сохранённая версия {stored.revision}: несохранённые изменения не учитываются.</p>
              )}
              <TestEvents scenario={stored ?? draft} events={events} cameras={cameras} onChange={setEvents} />
              <div className="toolbar">
                <button type="button" disabled={!stored || busy !== null} onClick={() => void simulate()} data-testid="simulate-scenario">
                  {busy === 'simulate' ? 'Проверка…' : 'Проверить'}
                </button>
              </div>
              {simulateFailure && (
                <div className={simulateFailure.conflict ? 'banner-error' : 'field-error'} role="alert" data-testid="simulate-error">
                  {simulateFailure.message}
                  {simulateFailure.conflict && (
                    <button type="button" className="secondary small" onClick={() => void reloadStored()}>
                      Обновить
                    </button>
                  )}
                </div>
              )}
              {lastRun && (
                <div data-testid="last-run">
                  <h3>Результат</h3>
                  <RunView run={lastRun} />
                </div>
              )}
            </div>
          )}

          <RunHistory runs={list?.runs ?? []} scenarioId={stored?.id ?? null} />
        </div>
      </div>
    </section>
  );
}

/** A failure with no field of its own; a revision conflict offers the reload that resolves it. */
function FailureBanner({ failure, onReload, testId }: { failure: Failure | null; onReload: () => Promise<void>; testId: string }) {
  if (!failure) return null;
  return (
    <div className="banner-error" role="alert" data-testid={testId}>
      {failure.message}
      {failure.conflict && (
        <button type="button" className="secondary small" data-testid="reload-after-conflict" onClick={() => void onReload()}>
          Загрузить сохранённую версию
        </button>
      )}
    </div>
  );
}

function ScenarioItems(props: { scenarios: readonly Scenario[]; current?: string; empty: string; onOpen: (s: Scenario) => void }) {
  if (props.scenarios.length === 0) return <p className="muted">{props.empty}</p>;
  return (
    <ul className="scenario-items">
      {props.scenarios.map((s) => (
        <li key={s.id} className={s.id === props.current ? 'current' : undefined}>
          <button type="button" className="link" onClick={() => props.onOpen(s)}>
            {s.name}
          </button>
          <span className="muted">в.{s.revision}</span>
          {!s.enabled && <span className="badge">выключен</span>}
        </li>
      ))}
    </ul>
  );
}
