import { useEffect, useState } from 'react';
import type { ScreenProps } from '../app/routes';
import { apiGet, apiPost, messageOf } from '../api/client';
import type { Bootstrap } from '../api/types';
import { ErrorBanner, Progress } from '../app/parts';
import NumberField from './NumberField';
import ZonePicture, { type Tool } from './ZonePicture';
import ZoneTable from './ZoneTable';
import SimulationPanel, { type MotionDecision } from './SimulationPanel';
import { holdsNaN, kNotANumber } from '../lib/numbers';
import { deleteVertex, type Point } from '../lib/polygon';
import {
  defaultSample,
  drawnZones,
  hasUnsavedChanges,
  kMaxZones,
  newZone,
  numericFields,
  recordingModes,
  settingsMessagePlace,
  zoneKinds,
  type MotionSample,
  type Settings,
  type DrawnZone,
  type Zone,
} from '../lib/recording';
import './recording.css';

/** The part of the dashboard answer that the camera picker needs. */
type CameraList = Pick<Bootstrap, 'sites' | 'cameras'>;

const kUnsavedQuestion = 'Есть несохранённые изменения настроек. Уйти без сохранения?';

function recordingHash(cameraId: string): string {
  return `#/cameras/${encodeURIComponent(cameraId)}/recording`;
}

/** The recording settings of one camera: mode, thresholds, zones on the picture and the motion simulation. */
export default function RecordingSettings({ params }: ScreenProps) {
  const cameraId = params.id ?? '';
  const [cameraList, setCameraList] = useState<CameraList | null>(null);
  const [cameraListError, setCameraListError] = useState<string | null>(null);

  const [saved, setSaved] = useState<Settings | null>(null);
  const [edited, setEdited] = useState<Settings | null>(null);
  const [runtime, setRuntime] = useState('');
  const [loading, setLoading] = useState(false);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [saveError, setSaveError] = useState<string | null>(null);
  const [savedNote, setSavedNote] = useState(false);

  const [tool, setTool] = useState<Tool>('select');
  const [newKind, setNewKind] = useState<Zone['kind']>('include');
  const [selected, setSelected] = useState(-1);
  const [selectedVertex, setSelectedVertex] = useState(-1);
  const [draft, setDraft] = useState<Point[]>([]);

  const [sample, setSample] = useState<MotionSample>(defaultSample);
  const [decision, setDecision] = useState<MotionDecision | null>(null);
  const [simulating, setSimulating] = useState(false);
  const [simulateError, setSimulateError] = useState<string | null>(null);

  const unsaved = hasUnsavedChanges(saved, edited);
  const zones = drawnZones(edited);

  useEffect(() => {
    apiGet('/bootstrap')
      .then(setCameraList)
      .catch((e) => setCameraListError(messageOf(e)));
  }, []);

  useEffect(() => {
    if (cameraId === '') return;
    let current = true;
    setLoading(true);
    setLoadError(null);
    setSaved(null);
    setEdited(null);
    // Nothing drawn, selected or decided for the previous camera carries over.
    setDraft([]);
    setSelected(-1);
    setSelectedVertex(-1);
    setDecision(null);
    setSaveError(null);
    setSimulateError(null);
    setSavedNote(false);
    apiGet('/cameras/{id}/recording-settings', { path: { id: cameraId } })
      .then((answer) => {
        if (!current) return;
        setSaved(answer.settings);
        setEdited(answer.settings);
        setRuntime(answer.runtime);
      })
      .catch((e) => current && setLoadError(messageOf(e)))
      .finally(() => current && setLoading(false));
    return () => {
      current = false;
    };
  }, [cameraId]);

  // Leaving the page with unsaved settings asks first.
  useEffect(() => {
    if (!unsaved) return;
    const onLeave = (e: BeforeUnloadEvent) => e.preventDefault();
    window.addEventListener('beforeunload', onLeave);
    return () => window.removeEventListener('beforeunload', onLeave);
  }, [unsaved]);

  // Escape drops a zone being drawn; Delete removes the selected vertex.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.target instanceof HTMLInputElement || e.target instanceof HTMLSelectElement) return;
      if (e.key === 'Escape') setDraft([]);
      if ((e.key === 'Delete' || e.key === 'Backspace') && selected >= 0 && selectedVertex >= 0) {
        const zone = zones[selected];
        if (zone) changeZone(selected, { ...zone, points: [...deleteVertex(zone.points, selectedVertex)] });
        setSelectedVertex(-1);
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  });

  /** Every edit goes through here: a decision made for other settings no longer holds. */
  const change = (next: Settings) => {
    setEdited(next);
    setDecision(null);
    setSavedNote(false);
  };
  const changeZones = (next: Zone[]) => edited && change({ ...edited, zones: next });
  const changeZone = (index: number, zone: DrawnZone) => changeZones(zones.map((z, i) => (i === index ? zone : z)));

  const pickCamera = (id: string) => {
    if (id === cameraId || (unsaved && !window.confirm(kUnsavedQuestion))) return;
    window.location.hash = recordingHash(id);
  };

  const finishDraft = () => {
    if (draft.length >= 3) {
      changeZones([...zones, newZone(zones, newKind, draft)]);
      setSelected(zones.length);
    }
    setDraft([]);
    setTool('select');
  };

  const deleteZone = (index: number) => {
    changeZones(zones.filter((_, i) => i !== index));
    setSelected(-1);
    setSelectedVertex(-1);
  };

  const save = async () => {
    if (!edited) return;
    if (holdsNaN(edited)) {
      setSaveError(kNotANumber);
      return;
    }
    setSaving(true);
    setSaveError(null);
    setSavedNote(false);
    try {
      const answer = await apiPost('/cameras/{id}/recording-settings', edited, { path: { id: cameraId } });
      setSaved(answer.settings);
      setEdited(answer.settings);
      setSavedNote(true);
    } catch (e) {
      setSaveError(messageOf(e));
    } finally {
      setSaving(false);
    }
  };

  const simulate = async (point: Point = sample.point) => {
    if (!edited) return;
    const tried = { ...sample, point };
    setSample(tried);
    if (holdsNaN(edited) || holdsNaN(tried)) {
      setDecision(null);
      setSimulateError(kNotANumber);
      return;
    }
    setSimulating(true);
    setSimulateError(null);
    try {
      setDecision(await apiPost('/cameras/{id}/motion/simulate', { settings: edited, sample: tried }, { path: { id: cameraId } }));
    } catch (e) {
      setDecision(null);
      setSimulateError(messageOf(e));
    } finally {
      setSimulating(false);
    }
  };

  const errorPlace = saveError === null ? null : settingsMessagePlace(saveError);
  const errorAt = (place: string) =>
    errorPlace === place ? (
      <div className="field-error" role="alert" data-testid={`save-error-${place}`}>
        {saveError}
      </div>
    ) : null;

  return (
    <section className="recording">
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
        {runtime === 'not_connected' && (
          <span className="muted">Видеорекордер не подключён: настройки сохраняются и проверяются только в симуляции.</span>
        )}
      </div>
      <ErrorBanner message={cameraListError && `Список камер не загружен: ${cameraListError}`} />

      {cameraId === '' && <div className="banner-info">Выберите камеру, чтобы открыть её настройки записи.</div>}
      <Progress active={loading}>Загрузка настроек…</Progress>
      <ErrorBanner message={loadError} />
      {errorAt('form')}

      {edited && (
        <div className="recording-layout">
          <div className="recording-picture">
            <div className="toolbar picture-tools">
              <button
                type="button"
                className={tool === 'select' ? undefined : 'secondary'}
                onClick={() => {
                  setDraft([]);
                  setTool('select');
                }}
              >
                Выбор и перемещение
              </button>
              <label>
                Тип новой зоны
                <select value={newKind} onChange={(e) => setNewKind(e.target.value as Zone['kind'])} data-testid="new-zone-kind">
                  {zoneKinds.map((k) => (
                    <option key={k.value} value={k.value}>
                      {k.label}
                    </option>
                  ))}
                </select>
              </label>
              <button
                type="button"
                className={tool === 'draw' ? undefined : 'secondary'}
                data-testid="draw-zone"
                onClick={() => {
                  setDraft([]);
                  setTool('draw');
                  setSelected(-1);
                }}
              >
                Нарисовать зону
              </button>
              {tool === 'draw' && (
                <button type="button" disabled={draft.length < 3} onClick={finishDraft} data-testid="finish-zone">
                  Замкнуть зону ({draft.length} верш.)
                </button>
              )}
              <button
                type="button"
                className={tool === 'point' ? undefined : 'secondary'}
                data-testid="point-tool"
                onClick={() => {
                  setDraft([]);
                  setTool('point');
                }}
              >
                Тестовая точка
              </button>
            </div>
            <ZonePicture
              zones={zones}
              tool={tool}
              selected={selected}
              selectedVertex={selectedVertex}
              draft={draft}
              samplePoint={decision || tool === 'point' ? sample.point : null}
              matchedZones={decision?.matchedZones ?? []}
              onSelect={(zone, vertex) => {
                setSelected(zone);
                setSelectedVertex(vertex);
              }}
              onZonePoints={(index, points) => zones[index] && changeZone(index, { ...zones[index], points })}
              onDraft={setDraft}
              onFinishDraft={finishDraft}
              onPoint={(p) => void simulate(p)}
            />
            <p className="muted hint">
              {tool === 'draw' &&
                'Щелчками поставьте вершины; щелчок по первой вершине или кнопка «Замкнуть зону» завершает зону, Esc отменяет.'}
              {tool === 'select' &&
                'Щелчок выбирает зону, перетаскивание двигает её или вершину; метка на середине стороны добавляет вершину, двойной щелчок по вершине или Delete удаляет её.'}
              {tool === 'point' && 'Щелчок ставит тестовую точку и сразу проверяет решение о записи.'}
            </p>
            {errorAt('zones')}
            <ZoneTable
              zones={zones}
              selected={selected}
              matched={decision?.matchedZones ?? []}
              onSelect={(i) => {
                setSelected(i);
                setSelectedVertex(-1);
                setTool('select');
              }}
              onChange={changeZone}
              onDelete={deleteZone}
            />
          </div>

          <div className="recording-side">
            <div className="panel">
              <h2>Режим и пороги</h2>
              <div className="field">
                <label>
                  Режим записи
                  <select
                    value={edited.mode}
                    aria-invalid={errorPlace === 'mode' ? 'true' : undefined}
                    data-testid="recording-mode"
                    onChange={(e) => change({ ...edited, mode: e.target.value as Settings['mode'] })}
                  >
                    {recordingModes.map((m) => (
                      <option key={m.value} value={m.value}>
                        {m.label}
                      </option>
                    ))}
                  </select>
                </label>
                {errorAt('mode')}
              </div>
              <div className="settings-numbers">
                {numericFields.map((f) => (
                  <NumberField
                    key={f.key}
                    label={`${f.label} (${f.min}–${f.max})`}
                    value={edited[f.key]}
                    min={f.min}
                    max={f.max}
                    step={f.step}
                    invalid={errorPlace === 'numbers'}
                    testId={`setting-${f.key}`}
                    onChange={(value) => change({ ...edited, [f.key]: value })}
                  />
                ))}
              </div>
              {errorAt('numbers')}
              <label className="check">
                <input
                  type="checkbox"
                  checked={edited.vegetationSuppression}
                  onChange={(e) => change({ ...edited, vegetationSuppression: e.target.checked })}
                />
                Подавлять движение растительности
              </label>
              <label className="check">
                <input
                  type="checkbox"
                  checked={edited.objectsOverride}
                  onChange={(e) => change({ ...edited, objectsOverride: e.target.checked })}
                />
                Уверенно найденные люди и транспорт снимают маску растительности
              </label>
              <div className="toolbar save-bar">
                <button type="button" onClick={() => void save()} disabled={saving} data-testid="save-settings">
                  {saving ? 'Сохранение…' : 'Сохранить настройки'}
                </button>
                <button
                  type="button"
                  className="secondary"
                  disabled={!unsaved || saving}
                  onClick={() => {
                    if (saved) change(saved);
                    setSaveError(null);
                  }}
                >
                  Отменить изменения
                </button>
                {savedNote && !unsaved && (
                  <span className="badge ok" data-testid="saved-note">
                    Сохранено
                  </span>
                )}
              </div>
              {zones.length > kMaxZones && (
                <p className="muted">Зон больше {kMaxZones}: сервер не примет такие настройки.</p>
              )}
            </div>

            <SimulationPanel
              sample={sample}
              decision={decision}
              zones={zones}
              busy={simulating}
              error={simulateError}
              onSample={setSample}
              onSimulate={() => void simulate()}
            />
          </div>
        </div>
      )}
    </section>
  );
}
