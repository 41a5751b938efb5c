import { useEffect, useReducer, useRef } from 'react';
import type { ScreenProps } from '../app/routes';
import { apiGet, apiPost, messageOf } from '../api/client';
import type { Bootstrap } from '../api/types';
import { useLoad } from '../api/useLoad';
import { ErrorBanner, Progress } from '../app/parts';
import { useLeaveGuard } from '../app/useLeaveGuard';
import { firstFieldProblem, focusFirstInvalid, useFocusOnRefusal } from '../app/focusInvalid';
import { goTo } from '../lib/leaveGuard';
import PictureTools from './PictureTools';
import RecordingForm from './RecordingForm';
import ZonePicture from './ZonePicture';
import ZoneTable from './ZoneTable';
import VertexEditor from './VertexEditor';
import SimulationPanel, { Verdict } from './SimulationPanel';
import { holdsNaN, kNotANumber } from '../lib/numbers';
import { selfCrossing, translate, type Point } from '../lib/polygon';
import { drawnZones, hasUnsavedChanges, settingsMessagePlace, type SettingsPlace } from '../lib/recording';
import { hasWorkToLose, initialRecordingState, recordingReducer } from '../lib/recordingEditor';
import './recording.css';

/** The part of the dashboard answer that the camera picker needs. */
type CameraList = Pick<Bootstrap, 'sites' | 'cameras'>;

const kUnsavedQuestion = 'Есть несохранённые изменения настроек записи. Уйти без сохранения?';
const kDiscardQuestion = 'Отменить все несохранённые изменения настроек и зон этой камеры?';

function recordingHash(cameraId: string): string {
  return `#/cameras/${encodeURIComponent(cameraId)}/recording`;
}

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
  const cameras = useLoad(() => apiGet('/bootstrap'), 'cameras');
  const cameraList: CameraList | null = cameras.data;
  const [state, dispatch] = useReducer(recordingReducer, undefined, initialRecordingState);
  const { edited, tool, selected, selectedVertex, draft, sample, decision } = state;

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
    apiGet('/cameras/{id}/recording-settings', { path: { id: cameraId } })
      .then((answer) => current && dispatch({ type: 'loaded', settings: answer.settings, runtime: answer.runtime }))
      .catch((e) => current && dispatch({ type: 'loadFailed', message: messageOf(e) }));
    return () => {
      current = false;
    };
  }, [cameraId]);

  // Escape drops a zone being drawn; Delete removes the selected vertex; the
  // arrow keys move the selected vertex, or the whole selected zone, by 1 %
  // of the picture (5 % with Shift).
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const target = e.target as HTMLElement | null;
      if (target?.closest('input, select, textarea, button, a')) return;
      if (e.key === 'Escape') dispatch({ type: 'draft', points: [] });
      if ((e.key === 'Delete' || e.key === 'Backspace') && selected >= 0 && selectedVertex >= 0) {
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
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [edited, selected, selectedVertex]);

  const pickCamera = (id: string) => {
    if (id !== cameraId) goTo(recordingHash(id));
  };

  const save = async () => {
    if (!edited) return;
    if (holdsNaN(edited) || firstFieldProblem(root.current)) {
      dispatch({ type: 'saveFailed', message: kNotANumber });
      focusFirstInvalid(root.current);
      return;
    }
    dispatch({ type: 'saving' });
    try {
      const answer = await apiPost('/cameras/{id}/recording-settings', edited, { path: { id: cameraId } });
      dispatch({ type: 'saved', settings: answer.settings });
    } catch (e) {
      dispatch({ type: 'saveFailed', message: messageOf(e) });
    }
  };

  const discard = () => {
    if (window.confirm(kDiscardQuestion)) dispatch({ type: 'discard' });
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

      <div className="toolbar">
        <label>
          Камера
          <select value={cameraId} onChange={(e) => pickCamera(e.target.value)} data-testid="camera-picker">
            <option value="" disabled>
              Выберите камеру
            </option>
            {(cameraList?.sites ?? []).map((site) => (
              <optgroup key={site.id} label={site.name}>
                {(cameraList?.cameras ?? [])
                  .filter((c) => c.siteId === site.id)
                  .map((c) => (
                    <option key={c.id} value={c.id}>
                      {c.name} · {c.zone}
                    </option>
                  ))}
              </optgroup>
            ))}
          </select>
        </label>
        {state.runtime === 'not_connected' && (
          <span className="muted">Видеорекордер не подключён: настройки сохраняются и проверяются только в симуляции.</span>
        )}
      </div>
      <ErrorBanner message={cameras.error && `Список камер не загружен: ${cameras.error}`} onRetry={cameras.reload} />

      {cameraId === '' && <div className="banner-info">Выберите камеру, чтобы открыть её настройки записи.</div>}
      <Progress active={state.loading}>Загрузка настроек…</Progress>
      <ErrorBanner message={state.loadError} />
      {errorAt('form')}

      {edited && (
        <div className="recording-layout">
          <div className="recording-picture">
            <PictureTools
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
              onDelete={(index) => dispatch({ type: 'deleteZone', index })}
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
