// The state of the recording settings screen as one reducer: the settings as
// loaded and as edited, the zone editor (tool, selection, the zone being
// drawn) and the motion simulation. Every edit of the settings drops the
// simulation's decision, which was made for other settings.

import type { components } from '../../api/schema';
import { deleteVertex, insertVertex, kMaxVertices, moveVertex, type Point } from './polygon';
import { reapplySettings, type SettingsConflict } from './settingsConflict';
import {
  defaultSample,
  drawnZones,
  hasUnsavedChanges,
  newZone,
  recordingModes,
  type DrawnZone,
  type MotionSample,
  type Settings,
  type Zone,
} from './recording';

/** The server's decision on a motion sample. */
export type MotionDecision = components['schemas']['MotionDecision'];

/** What the operator's pointer does on the picture. */
export type Tool = 'select' | 'draw' | 'point';

export interface RecordingState {
  /** The settings as the server last gave them, and as the operator has edited them. */
  saved: Settings | null;
  edited: Settings | null;
  /** The entity tag of `saved`: a save names it, so that it cannot overwrite a save it has not seen. */
  tag: string | null;
  /** A save refused because other settings were stored meanwhile, waiting for the operator's choice. */
  conflict: SettingsConflict | null;
  /** What just happened to the draft, said once (a conflict resolved). */
  notice: string | null;
  runtime: string;
  loading: boolean;
  loadError: string | null;
  saving: boolean;
  saveError: string | null;
  savedNote: boolean;
  tool: Tool;
  newKind: Zone['kind'];
  /** The selected zone and its selected vertex, -1 for none. */
  selected: number;
  selectedVertex: number;
  /** The vertices of the zone being drawn. */
  draft: Point[];
  sample: MotionSample;
  decision: MotionDecision | null;
  simulating: boolean;
  simulateError: string | null;
}

export type RecordingAction =
  | { type: 'load' }
  | { type: 'loaded'; settings: Settings; runtime: string; tag: string | null }
  | { type: 'loadFailed'; message: string }
  | { type: 'edit'; settings: Settings }
  | { type: 'changeZone'; index: number; zone: DrawnZone }
  | { type: 'deleteZone'; index: number }
  | { type: 'select'; zone: number; vertex: number }
  | { type: 'tool'; tool: Tool }
  | { type: 'newKind'; kind: Zone['kind'] }
  | { type: 'draft'; points: Point[] }
  | { type: 'finishDraft' }
  | { type: 'addZone' }
  | { type: 'moveVertex'; zone: number; vertex: number; point: Point }
  | { type: 'insertVertex'; zone: number; after: number }
  | { type: 'deleteVertex'; zone: number; vertex: number }
  | { type: 'saving' }
  | { type: 'saved'; settings: Settings; tag: string | null }
  | { type: 'saveFailed'; message: string }
  | { type: 'conflict'; fresh: Settings; tag: string | null }
  | { type: 'reapply' }
  | { type: 'takeFresh' }
  | { type: 'discard' }
  | { type: 'sample'; sample: MotionSample }
  | { type: 'simulating'; sample: MotionSample }
  | { type: 'decided'; decision: MotionDecision }
  | { type: 'simulateFailed'; message: string };

export function initialRecordingState(): RecordingState {
  return {
    saved: null,
    edited: null,
    tag: null,
    conflict: null,
    notice: null,
    runtime: '',
    loading: false,
    loadError: null,
    saving: false,
    saveError: null,
    savedNote: false,
    tool: 'select',
    newKind: 'include',
    selected: -1,
    selectedVertex: -1,
    draft: [],
    sample: defaultSample(),
    decision: null,
    simulating: false,
    simulateError: null,
  };
}

/** The square a zone added from the keyboard starts as, in the middle of the picture. */
export const kKeyboardZone: readonly Point[] = [
  { x: 0.35, y: 0.35 },
  { x: 0.65, y: 0.35 },
  { x: 0.65, y: 0.65 },
  { x: 0.35, y: 0.65 },
];

/** Settings edited: the decision, the "saved" note, a notice and a refusal of the earlier settings no longer hold. */
function edited(state: RecordingState, settings: Settings): RecordingState {
  return { ...state, edited: settings, decision: null, savedNote: false, saveError: null, notice: null };
}

/** The stored settings replace the draft: nothing selected or drawn refers to the old zones any more. */
function openStored(state: RecordingState, settings: Settings, tag: string | null, notice: string): RecordingState {
  return {
    ...edited(state, settings),
    saved: settings,
    tag,
    conflict: null,
    saving: false,
    notice,
    draft: [],
    selected: -1,
    selectedVertex: -1,
  };
}

function withZones(state: RecordingState, zones: Zone[]): RecordingState {
  return state.edited ? edited(state, { ...state.edited, zones }) : state;
}

function withZonePoints(state: RecordingState, index: number, change: (points: readonly Point[]) => readonly Point[]): RecordingState {
  const zones = drawnZones(state.edited);
  const zone = zones[index];
  if (!zone) return state;
  const points = change(zone.points);
  if (points === zone.points) return state;
  return withZones(state, zones.map((z, i) => (i === index ? { ...z, points: [...points] } : z)));
}

export function recordingReducer(state: RecordingState, action: RecordingAction): RecordingState {
  switch (action.type) {
    case 'load':
      // Nothing drawn, selected or decided for the previous camera carries over.
      return { ...initialRecordingState(), sample: state.sample, loading: true };
    case 'loaded':
      return { ...state, loading: false, saved: action.settings, edited: action.settings, runtime: action.runtime, tag: action.tag };
    case 'loadFailed':
      return { ...state, loading: false, loadError: action.message };
    case 'edit':
      return edited(state, action.settings);
    case 'changeZone': {
      const zones = drawnZones(state.edited);
      return zones[action.index] ? withZones(state, zones.map((z, i) => (i === action.index ? action.zone : z))) : state;
    }
    case 'deleteZone':
      return { ...withZones(state, drawnZones(state.edited).filter((_, i) => i !== action.index)), selected: -1, selectedVertex: -1 };
    case 'select':
      return { ...state, selected: action.zone, selectedVertex: action.vertex };
    case 'tool':
      return { ...state, tool: action.tool, draft: [], selected: action.tool === 'draw' ? -1 : state.selected };
    case 'newKind':
      return { ...state, newKind: action.kind };
    case 'draft':
      return { ...state, draft: action.points };
    case 'finishDraft': {
      const zones = drawnZones(state.edited);
      const next = { ...state, draft: [], tool: 'select' as const };
      if (state.draft.length < 3) return next;
      return { ...withZones(next, [...zones, newZone(zones, state.newKind, state.draft)]), selected: zones.length, selectedVertex: -1 };
    }
    case 'addZone': {
      const zones = drawnZones(state.edited);
      return {
        ...withZones(state, [...zones, newZone(zones, state.newKind, kKeyboardZone.map((p) => ({ ...p })))]),
        tool: 'select',
        draft: [],
        selected: zones.length,
        selectedVertex: -1,
      };
    }
    case 'moveVertex':
      return withZonePoints(state, action.zone, (points) => moveVertex(points, action.vertex, action.point));
    case 'insertVertex': {
      const zone = drawnZones(state.edited)[action.zone];
      if (!zone || zone.points.length >= kMaxVertices) return state;
      const a = zone.points[action.after];
      const b = zone.points[(action.after + 1) % zone.points.length];
      if (!a || !b) return state;
      const middle = { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
      return {
        ...withZonePoints(state, action.zone, (points) => insertVertex(points, action.after, middle)),
        selected: action.zone,
        selectedVertex: action.after + 1,
      };
    }
    case 'deleteVertex': {
      const next = withZonePoints(state, action.zone, (points) => deleteVertex(points, action.vertex));
      return next === state ? state : { ...next, selectedVertex: -1 };
    }
    case 'saving':
      return { ...state, saving: true, saveError: null, savedNote: false };
    case 'saved':
      return { ...state, saving: false, saved: action.settings, edited: action.settings, tag: action.tag, savedNote: true, notice: null };
    case 'saveFailed':
      return { ...state, saving: false, saveError: action.message };
    case 'conflict':
      // Without edits of its own the draft simply takes the stored version.
      if (!state.saved || !hasUnsavedChanges(state.saved, state.edited)) {
        return openStored(state, action.fresh, action.tag, 'Настройки изменены в другом месте: показаны сохранённые сейчас.');
      }
      return { ...state, saving: false, conflict: { base: state.saved, fresh: action.fresh, freshTag: action.tag }, notice: null };
    case 'reapply': {
      const conflict = state.conflict;
      if (!conflict || !state.edited) return state;
      return {
        ...edited(state, reapplySettings(conflict.base, conflict.fresh, state.edited)),
        saved: conflict.fresh,
        tag: conflict.freshTag,
        conflict: null,
        notice: 'Ваши изменения перенесены на сохранённые сейчас настройки. Проверьте их и сохраните.',
        draft: [],
        selected: -1,
        selectedVertex: -1,
      };
    }
    case 'takeFresh':
      return state.conflict
        ? openStored(state, state.conflict.fresh, state.conflict.freshTag, 'Ваши изменения отброшены: показаны сохранённые сейчас настройки.')
        : state;
    case 'discard':
      return state.saved
        ? { ...edited(state, state.saved), saveError: null, draft: [], selected: -1, selectedVertex: -1, notice: 'Несохранённые изменения отменены.' }
        : state;
    case 'sample':
      return { ...state, sample: action.sample };
    case 'simulating':
      return { ...state, sample: action.sample, simulating: true, simulateError: null };
    case 'decided':
      return { ...state, simulating: false, decision: action.decision };
    case 'simulateFailed':
      return { ...state, simulating: false, decision: null, simulateError: action.message };
  }
}

/** Whether the operator would lose work by leaving: edited settings, or a zone half drawn. */
export function hasWorkToLose(state: RecordingState): boolean {
  return hasUnsavedChanges(state.saved, state.edited) || state.draft.length > 0;
}

/** The recording mode's label, for the sentences that name it. */
export function modeLabel(mode: string): string {
  return recordingModes.find((m) => m.value === mode)?.label ?? mode;
}

/** Short Russian names of the decision's reasons: the codes themselves are never shown. */
const reasonLabels: Readonly<Record<string, string>> = {
  disabled: 'Запись выключена',
  continuous: 'Постоянная запись',
  excluded: 'Точка в исключённой зоне',
  outside_detection_zone: 'Точка вне зон обнаружения',
  confirmation_pending: 'Движение не подтверждено по времени',
  object_override: 'Подтверждён человек или транспорт',
  below_threshold: 'Движение ниже порога',
  vegetation_suppressed: 'Движение растительности подавлено',
  motion_confirmed: 'Движение подтверждено',
};

/** reasonLabel names a decision's reason for the operator; an unknown reason gets a neutral name. */
export function reasonLabel(reason: string): string {
  return reasonLabels[reason] ?? 'Решение сервера';
}

/**
 * zonesNote says which zones hold the sample point; in the modes that do not
 * look at zones at all ("off", "continuous") it says so instead of "none".
 */
export function zonesNote(mode: string, matched: readonly string[], name: (id: string) => string): string {
  if (mode === 'off' || mode === 'continuous') {
    return `Зоны не учитываются: в режиме «${modeLabel(mode)}» решение о записи от зон не зависит.`;
  }
  return `Зоны с точкой: ${matched.length === 0 ? 'нет' : matched.map(name).join(', ')}.`;
}
