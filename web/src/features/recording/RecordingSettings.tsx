import { useEffect, useReducer, useRef, type KeyboardEvent } from 'react';
import type { ScreenProps } from '../../app/routes';
import { apiGetTagged, apiPost, apiPostTagged, messageOf, refusedPrecondition } from '../../api/client';
import type { Bootstrap } from '../../api/types';
import { ErrorBanner, Progress } from '../../lib/parts';
import { useLeaveGuard } from '../../lib/useLeaveGuard';
import { firstFieldProblem, focusFirstInvalid, useFocusOnRefusal } from '../../lib/focusInvalid';
import { useFocusRequest } from '../../lib/focusRequest';
import { goTo } from '../../lib/leaveGuard';
import { cameraHash, cameraSettingsHash } from '../../lib/cameras';
import CameraPicker from './CameraPicker';
import PictureTools from './PictureTools';
import SettingsConflictPanel from './SettingsConflictPanel';
import RecordingForm from './RecordingForm';
import ZonePicture from './ZonePicture';
import ZoneTable from './ZoneTable';
import VertexEditor from './VertexEditor';
import SimulationPanel, { Verdict } from './SimulationPanel';
import { holdsNaN, kNotANumber } from '../../lib/numbers';
import { selfCrossing, translate, type Point } from './polygon';
import { drawnZones, hasUnsavedChanges, settingsMessagePlace, type SettingsPlace } from './recording';
import { hasWorkToLose, initialRecordingState, recordingReducer } from './recordingEditor';
import './recording.css';
import { useShared } from '../../api/sharedResource';
import { bootstrapResource } from '../../lib/resources';

/** The part of the dashboard answer that the camera picker needs. */
type CameraList = Pick<Bootstrap, 'sites' | 'cameras'>;

const kUnsavedQuestion = 'Есть несохранённые изменения настроек записи. Уйти без сохранения?';
const kDiscardQuestion = 'Отменить все несохранённые изменения настроек и зон этой камеры?';
const kDropDraftQuestion = 'Ваши несохранённые изменения настроек будут потеряны. Отбросить их и показать сохранённые сейчас?';

/** The move an arrow key asks for, in picture units, or null for any other key. */
function arrowStep(e: KeyboardEvent): Point | null {
  const size = e.shiftKey ? 0.05 : 0.01;
  switch (e.key) {
    case 'ArrowLeft':
      return { x: -size, y: 0 };
    case 'ArrowRight':
      return { x: size, y: 0 };
    case 'ArrowUp':
      return { x: 0, y: -size };
    case 'ArrowDown':
      return { x: 0, y: size };
    default:
      return null;
  }
}

/** The recording settings of one camera: mode, thresholds, zones on the picture and the motion simulation. */
export default function RecordingSettings({ params }: ScreenProps) {
  const cameraId = params.id ?? '';
  const root = useRef<HTMLElement>(null);
  const cameras = useShared(bootstrapResource);
  const cameraList: CameraList | null = cameras.data;
  const [state, dispatch] = useReducer(recordingReducer, undefined, initialRecordingState);
  const { edited, tool, selected, selectedVertex, draft, sample, decision } = state;
  const focusOn = useFocusRequest();
  const camera = cameraList?.cameras?.find((c) => c.id === cameraId);
  const site = cameraList?.sites?.find((s) => s.id === camera?.siteId);

  const unsaved = hasUnsavedChanges(state.saved, edited);
  const zones = drawnZones(edited);
  const selectedZone = zones[selected];
  const draftCrossing = selfCrossing(draft, false) || (draft.length >= 3 && selfCrossing(draft, true));
  useLeaveGuard(hasWorkToLose(state) ? kUnsavedQuestion : null);
  // A refusal of the server puts the focus on the fields it concerns, or on its message.
  useFocusOnRefusal(root, state.saveError === kNotANumber ? null : state.saveError);

  useEffect(() => {
    if (cameraId === '') return;
    let current = true;
    dispatch({ type: 'load' });
    apiGetTagged('/cameras/{id}/recording-settings', { path: { id: cameraId } })
      .then(({ answer, tag }) => current && dispatch({ type: 'loaded', settings: answer.settings, runtime: answer.runtime, tag }))
      .catch((e) => current && dispatch({ type: 'loadFailed', message: messageOf(e) }));
    return () => {
      current = false;
    };
  }, [cameraId]);

  // Keys edit the picture only while it has focus, so that they keep their
  // usual work everywhere else (scrolling the page, editing a field).
  // Escape drops a zone being drawn; Delete removes the selected vertex; the
  // arrow keys move the selected vertex, or the whole selected zone, by 1 %
  // of the picture (5 % with Shift).
  const onPictureKey = (e: KeyboardEvent<SVGSVGElement>) => {
    if (e.key === 'Escape') dispatch({ type: 'draft', points: [] });
    if ((e.key === 'Delete' || e.key === 'Backspace') && selected >= 0 && selectedVertex >= 0) {
      e.preventDefault();
      dispatch({ type: 'deleteVertex', zone: selected, vertex: selectedVertex });
    }
    const step = arrowStep(e);
    const zone = drawnZones(edited)[selected];
    if (!step || !zone) return;
    e.preventDefault();
    if (selectedVertex >= 0 && zone.points[selectedVertex]) {
      const p = zone.points[selectedVertex];
      dispatch({ type: 'moveVertex', zone: selected, vertex: selectedVertex, point: { x: p.x + step.x, y: p.y + step.y } });
    } else {
      dispatch({ type: 'changeZone', index: selected, zone: { ...zone, points: [...translate(zone.points, step.x, step.y)] } });
    }
  };

  const pickCamera = (id: string) => id === cameraId || goTo(cameraSettingsHash(id));

  const save = async () => {
    if (!edited || state.saving || state.conflict) return;
    if (holdsNaN(edited) || firstFieldProblem(root.current)) {
      dispatch({ type: 'saveFailed', message: kNotANumber });
      focusFirstInvalid(root.current);
      return;
    }
    dispatch({ type: 'saving' });
    try {
      // The tag of the settings the draft was made from: a save made elsewhere since then is not overwritten.
      const route = '/cameras/{id}/recording-settings';
      const { answer, tag } = await apiPostTagged(route, edited, { path: { id: cameraId }, ifMatch: state.tag });
      dispatch({ type: 'saved', settings: answer.settings, tag });
      focusOn('saved-note');
    } catch (e) {
      const refused = refusedPrecondition(e, '/cameras/{id}/recording-settings');
      if (refused) {
        dispatch({ type: 'conflict', fresh: refused.answer.settings, tag: refused.tag });
        // Without a panel (nothing of the operator's to keep) the notice says what happened.
        focusOn('recording-notice');
      } else {
        dispatch({ type: 'saveFailed', message: messageOf(e) });
      }
    }
  };

  const discard = () => {
    if (!window.confirm(kDiscardQuestion)) return;
    dispatch({ type: 'discard' });
    // The button is disabled once nothing is left to discard: focus goes to the notice.
    focusOn('recording-notice');
  };

  const takeFresh = () => {
    if (!window.confirm(kDropDraftQuestion)) return;
    dispatch({ type: 'takeFresh' });
    focusOn('recording-notice');
  };

  const reapply = () => {
    dispatch({ type: 'reapply' });
    focusOn('recording-notice');
  };

  /** After a zone is deleted, focus goes to the zone that took its place, or to the button that adds one. */
  const deleteZone = (index: number) => {
    dispatch({ type: 'deleteZone', index });
    const left = zones.length - 1;
    focusOn(left === 0 ? 'add-zone' : `zone-${Math.min(index, left - 1) + 1}-name`);
  };

  const simulate = async (point: Point = sample.point) => {
    if (!edited) return;
    const tried = { ...sample, point };
    if (holdsNaN(edited) || holdsNaN(tried)) {
      dispatch({ type: 'sample', sample: tried });
      dispatch({ type: 'simulateFailed', message: kNotANumber });
      return;
    }
    dispatch({ type: 'simulating', sample: tried });
    try {
      const answer = await apiPost('/cameras/{id}/motion/simulate', { settings: edited, sample: tried }, { path: { id: cameraId } });
      dispatch({ type: 'decided', decision: answer });
    } catch (e) {
      dispatch({ type: 'simulateFailed', message: messageOf(e) });
    }
  };

  const errorPlace = state.saveError === null ? null : settingsMessagePlace(state.saveError);
  const errorAt = (place: SettingsPlace) =>
    errorPlace === place ? (
      <div className="field-error" role="alert" data-testid={`save-error-${place}`}>
        {state.saveError}
      </div>
    ) : null;

  return (
    <section className="recording" ref={root}>
      <h1>
        Запись и зоны движения
        {unsaved && (
          <span className="badge warn unsaved" data-testid="unsaved">
            Есть несохранённые изменения
          </span>
        )}
      </h1>

      {camera && (
        <p className="recording-camera" data-testid="recording-camera">
          Камера «{camera.name}», зона «{camera.zone}», объект «{site?.name ?? 'не найден'}»
        </p>
      )}

      <div className="toolbar">
        <CameraPicker value={cameraId} cameras={cameraList?.cameras ?? []} sites={cameraList?.sites ?? []} onCommit={pickCamera} />
        {camera && (
          <a href={cameraHash(camera.id)} data-testid="camera-page-link">
            Страница камеры
          </a>
        )}
        {state.runtime === 'not_connected' && (
          <span className="muted">Видеорекордер не подключён: настройки сохраняются и проверяются только в симуляции.</span>
        )}
      </div>
      <ErrorBanner message={cameras.error && `Список камер не загружен: ${cameras.error}`} onRetry={cameras.reload} />

      {cameraId === '' && <div className="banner-info">Выберите камеру, чтобы открыть её настройки записи.</div>}
      <Progress active={state.loading}>Загрузка настроек…</Progress>
      <ErrorBanner message={state.loadError} />
      {errorAt('form')}
      {state.notice && (
        <div className="banner-info" role="status" data-testid="recording-notice">
          {state.notice}
        </div>
      )}
      {edited && state.conflict && (
        <SettingsConflictPanel conflict={state.conflict} draft={edited} onReapply={reapply} onDiscard={takeFresh} />
      )}

      {edited && (
        <div className="recording-layout">
          <div className="recording-picture">
            <PictureTools
              onEscape={() => draft.length > 0 && dispatch({ type: 'draft', points: [] })}
              tool={tool}
              newKind={state.newKind}
              draftLength={draft.length}
              onTool={(next) => dispatch({ type: 'tool', tool: next })}
              onNewKind={(kind) => dispatch({ type: 'newKind', kind })}
              onFinishDraft={() => dispatch({ type: 'finishDraft' })}
              onAddZone={() => dispatch({ type: 'addZone' })}
            />
            <div className="picture-verdict" aria-live="polite" data-testid="picture-verdict">
              {decision && <Verdict decision={decision} />}
              {state.simulating && <span className="muted">Проверка…</span>}
            </div>
            <ZonePicture
              zones={zones}
              tool={tool}
              selected={selected}
              selectedVertex={selectedVertex}
              draft={draft}
              samplePoint={decision || tool === 'point' ? sample.point : null}
              matchedZones={decision?.matchedZones ?? []}
              onSelect={(zone, vertex) => dispatch({ type: 'select', zone, vertex })}
              onZonePoints={(index, points) => zones[index] && dispatch({ type: 'changeZone', index, zone: { ...zones[index], points } })}
              onDraft={(points) => dispatch({ type: 'draft', points })}
              onFinishDraft={() => dispatch({ type: 'finishDraft' })}
              onPoint={(p) => void simulate(p)}
              onKeyDown={onPictureKey}
            />
            {draftCrossing && (
              <p className="field-error" role="status" data-testid="draft-crossing">
                Стороны новой зоны пересекаются: сервер не примет такую зону. Передвиньте вершины или начните заново (Esc).
              </p>
            )}
            <p className="muted hint">
              {tool === 'draw' &&
                'Щелчками поставьте вершины; щелчок по первой вершине или кнопка «Замкнуть зону» завершает зону, Esc отменяет.'}
              {tool === 'select' &&
                'Щелчок выбирает зону, перетаскивание двигает её или вершину; метка на середине стороны добавляет вершину, двойной щелчок по вершине или Delete удаляет её. Стрелки двигают выбранную вершину или зону (с Shift — шагом крупнее). С клавиатуры: «Добавить зону-квадрат», затем «Вершины» в списке зон.'}
              {tool === 'point' && 'Щелчок ставит тестовую точку и сразу проверяет решение о записи.'}
            </p>
            {errorAt('zones')}
            <ZoneTable
              zones={zones}
              selected={selected}
              matched={decision?.matchedZones ?? []}
              onSelect={(i) => {
                dispatch({ type: 'select', zone: i, vertex: -1 });
                if (tool !== 'select') dispatch({ type: 'tool', tool: 'select' });
              }}
              onChange={(index, zone) => dispatch({ type: 'changeZone', index, zone })}
              onDelete={deleteZone}
            />
            {selectedZone && (
              <VertexEditor
                zone={selectedZone}
                selectedVertex={selectedVertex}
                onMove={(vertex, point) => dispatch({ type: 'moveVertex', zone: selected, vertex, point })}
                onInsert={(after) => dispatch({ type: 'insertVertex', zone: selected, after })}
                onDelete={(vertex) => dispatch({ type: 'deleteVertex', zone: selected, vertex })}
              />
            )}
          </div>

          <div className="recording-side">
            <RecordingForm
              settings={edited}
              zoneCount={zones.length}
              unsaved={unsaved}
              saving={state.saving}
              blocked={state.conflict !== null}
              savedNote={state.savedNote}
              errorPlace={errorPlace}
              errorAt={errorAt}
              onChange={(settings) => dispatch({ type: 'edit', settings })}
              onSave={() => void save()}
              onDiscard={discard}
            />
            <SimulationPanel
              sample={sample}
              decision={decision}
              mode={edited.mode}
              zones={zones}
              busy={state.simulating}
              error={state.simulateError}
              onSample={(next) => dispatch({ type: 'sample', sample: next })}
              onSimulate={() => void simulate()}
            />
          </div>
        </div>
      )}
    </section>
  );
}
