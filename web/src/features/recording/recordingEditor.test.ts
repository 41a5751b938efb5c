import { describe, expect, it } from 'vitest';
import {
  hasWorkToLose,
  initialRecordingState,
  kKeyboardZone,
  reasonLabel,
  recordingReducer,
  zonesNote,
  type MotionDecision,
  type RecordingAction,
  type RecordingState,
} from './recordingEditor';
import type { Settings } from './recording';
import { kDefaultSettings } from './testSettings';

const settings: Settings = { ...kDefaultSettings, mode: 'motion' };

const decision: MotionDecision = {
  mode: 'simulation',
  wouldRecord: true,
  recording: false,
  reason: 'motion_confirmed',
  message: 'Движение прошло порог, зоны и время подтверждения',
  matchedZones: [],
};

function run(...actions: RecordingAction[]): RecordingState {
  return actions.reduce(recordingReducer, initialRecordingState());
}

const loaded: RecordingAction = { type: 'loaded', settings, runtime: 'not_connected', tag: '"t1"' };
const triangle = [
  { x: 0.1, y: 0.1 },
  { x: 0.5, y: 0.1 },
  { x: 0.3, y: 0.5 },
];

describe('recording editor state', () => {
  it('closes a drawn zone into the settings, selects it and leaves the draw tool', () => {
    const state = run(loaded, { type: 'tool', tool: 'draw' }, { type: 'draft', points: triangle }, { type: 'finishDraft' });
    expect(state.edited?.zones).toEqual([{ id: 'zone-1', name: 'Обнаружение 1', kind: 'include', points: triangle }]);
    expect(state).toMatchObject({ selected: 0, tool: 'select', draft: [] });
    expect(hasWorkToLose(state)).toBe(true);
  });

  it('drops a draft of fewer than three vertices', () => {
    const state = run(loaded, { type: 'draft', points: triangle.slice(0, 2) }, { type: 'finishDraft' });
    expect(state.edited?.zones).toEqual([]);
  });

  it('counts a half-drawn zone as work to lose', () => {
    expect(hasWorkToLose(run(loaded))).toBe(false);
    expect(hasWorkToLose(run(loaded, { type: 'draft', points: triangle.slice(0, 1) }))).toBe(true);
  });

  it('edits vertices from the keyboard: add, move, delete, down to three', () => {
    let state = run(loaded, { type: 'newKind', kind: 'exclude' }, { type: 'addZone' });
    expect(state.edited?.zones?.[0]).toMatchObject({ kind: 'exclude', points: kKeyboardZone });
    state = recordingReducer(state, { type: 'insertVertex', zone: 0, after: 0 });
    expect(state.edited?.zones?.[0].points?.[1]).toEqual({ x: 0.5, y: 0.35 });
    expect(state.selectedVertex).toBe(1);
    state = recordingReducer(state, { type: 'moveVertex', zone: 0, vertex: 1, point: { x: 0.5, y: 1.2 } });
    expect(state.edited?.zones?.[0].points?.[1]).toEqual({ x: 0.5, y: 1 });
    state = recordingReducer(state, { type: 'deleteVertex', zone: 0, vertex: 1 });
    state = recordingReducer(state, { type: 'deleteVertex', zone: 0, vertex: 0 });
    expect(state.edited?.zones?.[0].points).toHaveLength(3);
    // A zone keeps three vertices: the fourth deletion is refused and changes nothing.
    expect(recordingReducer(state, { type: 'deleteVertex', zone: 0, vertex: 0 })).toBe(state);
  });

  it('drops the decision and an earlier refusal on any edit, and everything on a new load', () => {
    const decided = run(loaded, { type: 'decided', decision }, { type: 'saveFailed', message: 'Границы зоны не должны пересекаться' });
    expect(decided.decision).toBe(decision);
    const changed = recordingReducer(decided, { type: 'edit', settings: { ...settings, sensitivity: 61 } });
    expect(changed).toMatchObject({ decision: null, saveError: null });
    const reloaded = recordingReducer(run(loaded, { type: 'addZone' }, { type: 'decided', decision }), { type: 'load' });
    expect(reloaded).toMatchObject({ edited: null, decision: null, selected: -1, loading: true });
  });

  it('on a refused save keeps the draft beside the stored settings, then re-applies it or takes the stored ones', () => {
    const fresh: Settings = { ...settings, mode: 'continuous', sensitivity: 90 };
    const refused = run(loaded, { type: 'addZone' }, { type: 'saving' }, { type: 'conflict', fresh, tag: '"t2"' });
    expect(refused.conflict).toEqual({ base: settings, fresh, freshTag: '"t2"' });
    expect(refused).toMatchObject({ saving: false, tag: '"t1"', saved: settings });
    expect(refused.edited?.zones).toHaveLength(1);

    const reapplied = recordingReducer(refused, { type: 'reapply' });
    expect(reapplied).toMatchObject({ conflict: null, tag: '"t2"', saved: fresh });
    expect(reapplied.edited).toMatchObject({ mode: 'continuous', sensitivity: 90 });
    expect(reapplied.edited?.zones).toHaveLength(1);
    expect(hasWorkToLose(reapplied)).toBe(true);

    const dropped = recordingReducer(refused, { type: 'takeFresh' });
    expect(dropped).toMatchObject({ conflict: null, tag: '"t2"', saved: fresh, edited: fresh, selected: -1 });
    expect(hasWorkToLose(dropped)).toBe(false);

    // Without edits of its own, the stale draft just takes the stored settings.
    const untouched = run(loaded, { type: 'saving' }, { type: 'conflict', fresh, tag: '"t2"' });
    expect(untouched).toMatchObject({ conflict: null, edited: fresh, tag: '"t2"' });
    expect(untouched.notice).toMatch(/^Настройки изменены в другом месте/);
  });

  it('discards edits back to the saved settings', () => {
    const state = run(loaded, { type: 'addZone' }, { type: 'discard' });
    expect(state.edited).toEqual(settings);
    expect(hasWorkToLose(state)).toBe(false);
  });
});

describe('decision words', () => {
  const name = (id: string) => `«${id}»`;
  it.each([
    ['off', ['zone-1'], 'Зоны не учитываются: в режиме «Выключена» решение о записи от зон не зависит.'],
    ['continuous', [], 'Зоны не учитываются: в режиме «Постоянная» решение о записи от зон не зависит.'],
    ['motion', [], 'Зоны с точкой: нет.'],
    ['motion', ['zone-1', 'zone-2'], 'Зоны с точкой: «zone-1», «zone-2».'],
  ])('%s with %j', (mode, matched, text) => {
    expect(zonesNote(mode, matched, name)).toBe(text);
  });

  it.each(['continuous', 'object_override', 'outside_detection_zone', 'something_new'])('%s has Russian words', (reason) => {
    expect(reasonLabel(reason)).toMatch(/^[А-ЯЁ][а-яё ]+$/);
  });
});
