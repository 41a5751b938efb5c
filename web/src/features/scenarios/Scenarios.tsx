import { useCallback, useEffect, useMemo, useReducer, useRef, useState } from 'react';
import type { ScreenProps } from '../../app/routes';
import { ApiError, apiPost, messageOf } from '../../api/client';
import type { components } from '../../api/schema';
import { useShared } from '../../api/sharedResource';
import { bootstrapResource, scenariosResource } from '../../lib/resources';
import { ErrorBanner, Progress } from '../../lib/parts';
import { useLeaveGuard } from '../../lib/useLeaveGuard';
import { firstFieldProblem, focusFirstInvalid, useFocusOnRefusal } from '../../lib/focusInvalid';
import { useFocusRequest } from '../../lib/focusRequest';
import ScenarioEditor from './ScenarioEditor';
import ScenarioLists, { type ListQuestion } from './ScenarioLists';
import { copyName, exportFileName, exportText, importScenario } from './scenarioFiles';
import ConflictPanel from './ConflictPanel';
import type { CameraOption } from './scenarioFields';
import ScenarioCheck from './ScenarioCheck';
import { RunHistory } from './RunView';
import { holdsNaN, kNotANumber } from '../../lib/numbers';
import { cameraTitle } from '../../lib/cameras';
import { blankScenario, fromTemplate, scenarioMessagePlace, type Scenario } from './scenario';
import { hasUnsavedDraft, initialWorkbench, workbenchReducer, type Failure } from './scenarioWorkbench';
import './scenarios.css';

type ScenarioList = components['schemas']['ScenarioList'];

const kLeaveQuestion = 'Есть несохранённые изменения сценария. Уйти без сохранения?';
const kSwitchQuestion = 'Есть несохранённые изменения сценария. Открыть другой без сохранения?';
const kDiscardQuestion = 'Отменить все несохранённые изменения сценария?';

function isRevisionConflict(error: unknown): boolean {
  return error instanceof ApiError && error.status === 409;
}

function failureOf(error: unknown): Failure {
  return { message: messageOf(error), conflict: isRevisionConflict(error) };
}

/** The scenario workbench: lists and templates, the editor, test events with simulation, and the run history. */
export default function Scenarios({ query }: ScreenProps) {
  const root = useRef<HTMLElement>(null);
  // The lists and the cameras are the answers the other screens share (a camera's page, the dashboard).
  const scenarios = useShared(scenariosResource);
  const cameraSource = useShared(bootstrapResource);
  const [question, setQuestion] = useState<ListQuestion | null>(null);
  // A failed reading of the list after a change; a reading by useLoad clears it.
  const [rereadError, setRereadError] = useState<string | null>(null);
  const list = scenarios.data;
  const cameras = useMemo<CameraOption[]>(() => {
    const answer = cameraSource.data;
    if (!answer) return [];
    const sites = new Map((answer.sites ?? []).map((s) => [s.id, s.name]));
    return (answer.cameras ?? []).map((c) => ({ ...c, siteName: sites.get(c.siteId) ?? c.siteId }));
  }, [cameraSource.data]);
  const [state, dispatch] = useReducer(workbenchReducer, undefined, initialWorkbench);
  const { draft, stored, busy, conflict } = state;
  const unsaved = hasUnsavedDraft(state);
  // After an action the pressed button is busy, then gone or idle: focus goes to what the action left.
  const focusOn = useFocusRequest();
  useLeaveGuard(unsaved ? kLeaveQuestion : null);
  // A refusal of the server that names a field puts the focus there.
  useFocusOnRefusal(root, state.saveFailure?.message === kNotANumber ? null : state.saveFailure);

  /** Reads the list again after a change and shows it; the answer, or null after a failure (which is shown). */
  const load = useCallback(async (): Promise<ScenarioList | null> => {
    try {
      const answer = await scenariosResource.fetch();
      setRereadError(null);
      return answer;
    } catch (e) {
      setRereadError(messageOf(e));
      return null;
    }
  }, []);

  // A link names a scenario to open (a camera's page lists the scenarios that name it).
  const wanted = query.get('scenario');
  const opened = useRef<string | null>(null);
  useEffect(() => {
    if (!wanted || opened.current === wanted || !list) return;
    opened.current = wanted;
    const found = list.scenarios.find((s) => s.id === wanted);
    if (found) dispatch({ type: 'open', scenario: found, stored: found });
    else dispatch({ type: 'notice', notice: 'Сценарий из ссылки не среди активных: он в архиве или удалён.' });
  }, [wanted, list]);

  const retry = () => {
    setRereadError(null);
    scenarios.reload();
    if (cameraSource.error) cameraSource.reload();
  };
  const listError = rereadError ?? scenarios.error ?? (cameraSource.error && `Список камер не загружен: ${cameraSource.error}`);

  const cameraName = (id: string) => {
    const camera = cameras.find((c) => c.id === id);
    return camera ? cameraTitle(camera, camera.siteName) : 'камера не найдена';
  };

  /** Opens a scenario in the editor; a scenario of its own, or a new one (stored null). */
  const open = (scenario: Scenario, storedVersion: Scenario | null) => {
    if (unsaved && !window.confirm(kSwitchQuestion)) return;
    dispatch({ type: 'open', scenario, stored: storedVersion });
  };

  const run = async (label: string, action: () => Promise<void>) => {
    if (busy !== null) return;
    dispatch({ type: 'busy', label });
    try {
      await action();
    } finally {
      dispatch({ type: 'busy', label: null });
    }
  };

  /**
   * After a revision conflict: with unsaved edits the draft stays and the
   * conflict panel compares it with the version stored now; without edits
   * the stored version simply replaces the stale one.
   */
  const resolveConflict = async () => {
    const answer = await load();
    const id = stored?.id ?? draft?.id;
    const fresh = answer?.scenarios.find((s) => s.id === id) ?? null;
    if (unsaved) {
      dispatch({ type: 'conflict', fresh });
    } else if (fresh) {
      dispatch({ type: 'open', scenario: fresh, stored: fresh, notice: `Загружена сохранённая версия ${fresh.revision}.` });
    } else {
      dispatch({ type: 'close', notice: 'Сценарий больше не активен: список обновлён.' });
    }
  };

  const save = () =>
    run('save', async () => {
      if (!draft || conflict) return;
      if (holdsNaN(draft) || firstFieldProblem(root.current)) {
        dispatch({ type: 'saveFailed', failure: { message: kNotANumber, conflict: false } });
        focusFirstInvalid(root.current);
        return;
      }
      dispatch({ type: 'saveFailed', failure: null });
      try {
        const saved = await apiPost('/scenarios', draft);
        dispatch({ type: 'saved', scenario: saved });
        focusOn('scenario-notice');
        await load();
      } catch (e) {
        if (isRevisionConflict(e) && stored) {
          await resolveConflict();
        } else {
          dispatch({ type: 'saveFailed', failure: failureOf(e) });
        }
      }
    });

  const discardEdits = () => {
    if (!stored || !window.confirm(kDiscardQuestion)) return;
    dispatch({ type: 'edit', scenario: structuredClone(stored) });
    // The button is disabled once nothing is left to discard: focus goes to the notice that says what happened.
    dispatch({ type: 'notice', notice: `Несохранённые изменения отменены: показана версия ${stored.revision}.` });
    focusOn('scenario-notice');
  };

  const discardAfterConflict = () => {
    if (!conflict || !window.confirm('Ваши несохранённые изменения будут потеряны. Отбросить их?')) return;
    if (conflict.fresh) {
      dispatch({
        type: 'open',
        scenario: conflict.fresh,
        stored: conflict.fresh,
        notice: `Ваши изменения отброшены; открыта сохранённая версия ${conflict.fresh.revision}.`,
      });
    } else {
      dispatch({ type: 'close', notice: 'Черновик закрыт без сохранения.' });
    }
  };

  const archive = () =>
    run('archive', async () => {
      if (!stored) return;
      if (unsaved && !window.confirm('Есть несохранённые изменения сценария. Перенести в архив без них?')) return;
      dispatch({ type: 'actionFailed', failure: null });
      try {
        await apiPost('/scenarios/{id}/archive', { revision: stored.revision }, { path: { id: stored.id } });
        await load();
        dispatch({ type: 'close', notice: `Сценарий «${stored.name}» перенесён в архив.` });
        focusOn('scenario-notice');
      } catch (e) {
        dispatch({ type: 'actionFailed', failure: failureOf(e) });
      }
    });

  const restore = (scenario: Scenario) =>
    run('restore', async () => {
      if (unsaved && !window.confirm(kSwitchQuestion)) return;
      dispatch({ type: 'actionFailed', failure: null });
      try {
        const restored = await apiPost('/scenarios/{id}/restore', { revision: scenario.revision }, { path: { id: scenario.id } });
        // The focus leaves the pressed button before the list read again takes it away.
        dispatch({ type: 'restored', scenario: restored });
        focusOn('scenario-notice');
        await load();
      } catch (e) {
        dispatch({ type: 'actionFailed', failure: failureOf(e) });
      }
    });

  const simulate = () =>
    run('simulate', async () => {
      if (!stored) return;
      if (holdsNaN(state.events)) {
        dispatch({ type: 'simulateFailed', failure: { message: kNotANumber, conflict: false } });
        focusFirstInvalid(root.current?.querySelector('[data-testid="simulation"]') ?? null);
        return;
      }
      dispatch({ type: 'simulateFailed', failure: null });
      try {
        const result = await apiPost('/scenarios/{id}/simulate', { revision: stored.revision, events: state.events }, { path: { id: stored.id } });
        dispatch({ type: 'simulated', run: result });
        focusOn('last-run');
        await load();
      } catch (e) {
        dispatch({ type: 'simulateFailed', failure: failureOf(e) });
      }
    });

  /**
   * Turns a scenario on or off from the list: a save of the version the list
   * shows. When it was saved elsewhere meanwhile nothing is overwritten: the
   * list is read again and the operator asked.
   */
  const toggle = (scenario: Scenario, wantedEnabled = !scenario.enabled) =>
    run('toggle', async () => {
      dispatch({ type: 'actionFailed', failure: null });
      setQuestion(null);
      try {
        const saved = await apiPost('/scenarios', { ...scenario, enabled: wantedEnabled });
        await load();
        const notice = `Сценарий «${saved.name}» ${saved.enabled ? 'включён' : 'выключен'}: версия ${saved.revision}.`;
        // The open editor follows when it holds no edits; with edits, its own save meets the conflict panel.
        if (stored?.id === saved.id && !unsaved) dispatch({ type: 'open', scenario: saved, stored: saved, notice });
        else dispatch({ type: 'notice', notice });
      } catch (e) {
        if (!isRevisionConflict(e)) {
          dispatch({ type: 'actionFailed', failure: failureOf(e) });
          return;
        }
        const answer = await load();
        setQuestion({ id: scenario.id, name: scenario.name, wanted: wantedEnabled, fresh: answer?.scenarios.find((s) => s.id === scenario.id) ?? null });
      }
    });

  const duplicate = (scenario: Scenario) => {
    if (unsaved && !window.confirm(kSwitchQuestion)) return;
    const copy = { ...structuredClone(scenario), id: '', revision: 0, name: copyName(scenario.name) };
    dispatch({ type: 'open', scenario: copy, stored: null, notice: `Копия «${scenario.name}» открыта как новый сценарий: проверьте и сохраните.` });
    focusOn('scenario-notice');
  };

  const exportFile = (scenario: Scenario) => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([exportText(scenario)], { type: 'application/json' }));
    link.download = exportFileName(scenario);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10_000);
    dispatch({ type: 'notice', notice: `Сценарий «${scenario.name}» выгружен в файл ${link.download}.` });
  };

  /**
   * Imports a file as a new scenario: saved at once, so the server's
   * validation checks it; a refusal opens it as an unsaved draft with the
   * refusal beside the field it concerns.
   */
  const importFile = (file: File) =>
    run('import', async () => {
      if (unsaved && !window.confirm(kSwitchQuestion)) return;
      dispatch({ type: 'actionFailed', failure: null });
      const result = importScenario(await file.text());
      if (!result.ok) {
        dispatch({ type: 'actionFailed', failure: { message: `Файл «${file.name}» не импортирован. ${result.problem}`, conflict: false } });
        focusOn('action-error');
        return;
      }
      const dropped = result.dropped.length > 0 ? ` Не взяты поля, которых у сценария нет: ${result.dropped.join(', ')}.` : '';
      try {
        const saved = await apiPost('/scenarios', result.scenario);
        await load();
        dispatch({ type: 'open', scenario: saved, stored: saved, notice: `Импортирован новый сценарий «${saved.name}», версия ${saved.revision}, выключенным.${dropped}` });
        focusOn('scenario-notice');
      } catch (e) {
        if (e instanceof ApiError && e.code === 'invalid_scenario') {
          dispatch({ type: 'open', scenario: result.scenario, stored: null });
          dispatch({ type: 'saveFailed', failure: failureOf(e) });
          dispatch({ type: 'notice', notice: `Файл «${file.name}» не сохранён: сервер не принял сценарий. Исправьте отмеченное поле и сохраните.${dropped}` });
        } else {
          dispatch({ type: 'actionFailed', failure: { message: `Файл «${file.name}» не импортирован: ${messageOf(e)}`, conflict: false } });
          focusOn('action-error');
        }
      }
    });

  const saveFailure = state.saveFailure;
  const saveError = saveFailure && !saveFailure.conflict ? { place: scenarioMessagePlace(saveFailure.message), message: saveFailure.message } : null;

  return (
    <section className="scenarios" ref={root}>
      <h1>Сценарии</h1>
      <div className="banner-info">
        Сценарии только моделируются на тестовых событиях: отправка уведомлений и управление устройствами отключены
        {list && !list.deliveryEnabled && ' (доставка выключена)'}.
      </div>
      <ErrorBanner message={listError} onRetry={retry} />
      <Progress active={scenarios.loading && !list}>Загрузка сценариев…</Progress>
      {state.notice && (
        <div className="banner-info" role="status" data-testid="scenario-notice">
          {state.notice}
        </div>
      )}
      <FailureBanner failure={state.actionFailure} onReload={resolveConflict} testId="action-error" />
      <FailureBanner failure={saveError?.place === 'form' ? saveFailure : null} onReload={resolveConflict} testId="save-error" />

      <div className="scenarios-layout">
        <ScenarioLists
          scenarios={list?.scenarios ?? []}
          templates={list?.templates ?? []}
          archived={list?.archivedScenarios ?? []}
          currentId={stored?.id}
          busy={busy !== null}
          onOpen={(s) => open(s, s)}
          onNew={() => open(blankScenario(cameras[0]?.id ?? ''), null)}
          onTemplate={(t) => open(fromTemplate(t), null)}
          onRestore={(s) => void restore(s)}
          onToggle={(s) => void toggle(s)}
          onDuplicate={duplicate}
          onExport={exportFile}
          onImport={(file) => void importFile(file)}
          question={question}
          onQuestionYes={() => {
            const fresh = question?.fresh;
            if (fresh && question) void toggle(fresh, question.wanted);
          }}
          onQuestionNo={() => {
            const id = question?.id;
            setQuestion(null);
            if (id) requestAnimationFrame(() => document.querySelector<HTMLElement>(`[data-testid="enable-${CSS.escape(id)}"]`)?.focus());
          }}
        />

        <div className="scenario-main">
          {!draft && <p className="muted">Откройте сценарий, создайте новый или начните с шаблона.</p>}
          {draft && conflict && (
            <ConflictPanel
              conflict={conflict}
              draft={draft}
              cameraName={cameraName}
              onReapply={() => dispatch({ type: 'reapply' })}
              onDiscard={discardAfterConflict}
            />
          )}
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
                  {/* Busy buttons stay focusable (aria-disabled): a disabled one would drop the focus to the page. */}
                  <button
                    type="button"
                    aria-disabled={busy !== null || conflict !== null ? 'true' : undefined}
                    onClick={() => void save()}
                    data-testid="save-scenario"
                  >
                    {busy === 'save' ? 'Сохранение…' : 'Сохранить'}
                  </button>
                  {stored && (
                    <button
                      type="button"
                      className="secondary"
                      disabled={busy !== null || !unsaved || conflict !== null}
                      data-testid="discard-scenario"
                      onClick={discardEdits}
                    >
                      Отменить изменения
                    </button>
                  )}
                  {stored && (
                    <button
                      type="button"
                      className="secondary"
                      aria-disabled={busy !== null ? 'true' : undefined}
                      onClick={() => void archive()}
                      data-testid="archive-scenario"
                    >
                      {busy === 'archive' ? 'Перенос…' : 'В архив'}
                    </button>
                  )}
                </div>
              </div>
              <ScenarioEditor draft={draft} cameras={cameras} error={saveError} onChange={(scenario) => dispatch({ type: 'edit', scenario })} />
            </div>
          )}

          {draft && (
            <ScenarioCheck
              scenario={stored ?? draft}
              storedRevision={stored?.revision ?? null}
              unsaved={unsaved}
              events={state.events}
              cameras={cameras}
              busy={busy}
              failure={state.simulateFailure}
              lastRun={state.lastRun}
              onEvents={(events) => dispatch({ type: 'events', events })}
              onSimulate={() => void simulate()}
              onReload={() => void resolveConflict()}
            />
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
          Обновить
        </button>
      )}
    </div>
  );
}
