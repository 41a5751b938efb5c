// The state of the scenario workbench as one reducer: the open scenario (its
// draft and the stored version it was made from), failures and notices, the
// test events and the last run, and a revision conflict waiting for the
// operator's decision.

import type { components } from '../../api/schema';
import { reapplyDraft } from './scenarioConflict';
import type { Scenario, TestEvent } from './scenario';

/** A stored simulation run as the server gives it. */
export type ScenarioRun = components['schemas']['ScenarioRun'];

/** A failure of a scenario call: its message, and whether it was a revision conflict. */
export interface Failure {
  message: string;
  conflict: boolean;
}

/**
 * A save refused because the scenario was stored again meanwhile. `base` is
 * the version the draft was made from; `fresh` the version stored now, or
 * null when the scenario is no longer among the active ones (archived).
 */
export interface Conflict {
  base: Scenario;
  fresh: Scenario | null;
}

export interface WorkbenchState {
  draft: Scenario | null;
  /** The stored version the draft was opened from; null for a new scenario. */
  stored: Scenario | null;
  saveFailure: Failure | null;
  actionFailure: Failure | null;
  conflict: Conflict | null;
  notice: string | null;
  busy: string | null;
  events: TestEvent[];
  lastRun: ScenarioRun | null;
  simulateFailure: Failure | null;
}

export type WorkbenchAction =
  | { type: 'open'; scenario: Scenario; stored: Scenario | null; notice?: string }
  | { type: 'close'; notice: string }
  | { type: 'edit'; scenario: Scenario }
  | { type: 'busy'; label: string | null }
  | { type: 'saved'; scenario: Scenario }
  | { type: 'saveFailed'; failure: Failure | null }
  | { type: 'conflict'; fresh: Scenario | null }
  | { type: 'reapply' }
  | { type: 'actionFailed'; failure: Failure | null }
  | { type: 'restored'; scenario: Scenario }
  | { type: 'events'; events: TestEvent[] }
  | { type: 'simulated'; run: ScenarioRun }
  | { type: 'simulateFailed'; failure: Failure | null }
  | { type: 'notice'; notice: string | null };

export function initialWorkbench(): WorkbenchState {
  return {
    draft: null,
    stored: null,
    saveFailure: null,
    actionFailure: null,
    conflict: null,
    notice: null,
    busy: null,
    events: [],
    lastRun: null,
    simulateFailure: null,
  };
}

const sameScenario = (a: Scenario, b: Scenario) => JSON.stringify(a) === JSON.stringify(b);

/** hasUnsavedDraft tells whether the open draft differs from its stored version (a new scenario always does). */
export function hasUnsavedDraft(state: WorkbenchState): boolean {
  return state.draft !== null && (state.stored === null || !sameScenario(state.draft, state.stored));
}

export function workbenchReducer(state: WorkbenchState, action: WorkbenchAction): WorkbenchState {
  switch (action.type) {
    case 'open': {
      // Test events stay while the same scenario is reopened (after a reload, say).
      const sameOne = action.stored !== null && action.stored.id === state.stored?.id;
      return {
        ...state,
        draft: structuredClone(action.scenario),
        stored: action.stored,
        saveFailure: null,
        simulateFailure: null,
        actionFailure: null,
        conflict: null,
        notice: action.notice ?? null,
        lastRun: null,
        events: sameOne ? state.events : [],
      };
    }
    case 'close':
      return { ...state, draft: null, stored: null, conflict: null, lastRun: null, saveFailure: null, notice: action.notice };
    case 'edit': {
      // Back at the stored version, a refusal of other values no longer applies.
      const back = state.stored !== null && sameScenario(action.scenario, state.stored);
      return { ...state, draft: action.scenario, saveFailure: back && !state.conflict ? null : state.saveFailure };
    }
    case 'busy':
      return { ...state, busy: action.label };
    case 'saved':
      return {
        ...state,
        draft: structuredClone(action.scenario),
        stored: action.scenario,
        saveFailure: null,
        conflict: null,
        notice: `Сохранено: версия ${action.scenario.revision}.`,
      };
    case 'saveFailed':
      return { ...state, saveFailure: action.failure, notice: null };
    case 'conflict':
      return state.stored ? { ...state, conflict: { base: state.stored, fresh: action.fresh }, saveFailure: null, notice: null } : state;
    case 'reapply': {
      const conflict = state.conflict;
      if (!conflict?.fresh || !state.draft) return state;
      return {
        ...state,
        draft: reapplyDraft(conflict.base, conflict.fresh, state.draft),
        stored: conflict.fresh,
        conflict: null,
        simulateFailure: null,
        actionFailure: null,
        lastRun: null,
        notice: `Ваши изменения перенесены на сохранённую версию ${conflict.fresh.revision}. Проверьте их и сохраните.`,
      };
    }
    case 'actionFailed':
      return { ...state, actionFailure: action.failure };
    case 'restored':
      return {
        ...workbenchReducer(state, { type: 'open', scenario: action.scenario, stored: action.scenario }),
        events: [],
        notice: `Сценарий «${action.scenario.name}» восстановлен выключенным, версия ${action.scenario.revision}.`,
      };
    case 'events':
      return { ...state, events: action.events };
    case 'simulated':
      return { ...state, lastRun: action.run, simulateFailure: null };
    case 'simulateFailed':
      return { ...state, simulateFailure: action.failure };
    case 'notice':
      return { ...state, notice: action.notice };
  }
}
