import { useEffect, useState } from 'react';
import type { ScreenProps } from '../app/routes';
import { apiGet, apiPost, messageOf } from '../api/client';
import type { components } from '../api/schema';
import type { Bootstrap } from '../api/types';
import { ErrorBanner, Progress } from '../app/parts';
import NumberField from './NumberField';
import ZonePicture, { type Tool } from './ZonePicture';
import { holdsNaN, kNotANumber } from '../lib/numbers';
import { deleteVertex, type Point } from '../lib/polygon';
import {
  defaultSample,
  drawnZones,
  hasUnsavedChanges,
  kMaxZones,
  kindLabel,
  newZone,
  numericFields,
  objectClasses,
  recordingModes,
  sampleRanges,
  settingsMessagePlace,
  zoneKinds,
  type MotionSample,
  type Settings,
  type DrawnZone,
  type Zone,
} from '../lib/recording';
import './recording.css';

type SettingsAnswer = components['schemas']['SettingsAnswer'];
type MotionDecision = components['schemas']['MotionDecision'];
/** The part of the dashboard answer that the camera picker needs. */
type CameraList = Pick<Bootstrap, 'sites' | 'cameras'>;

const kUnsavedQuestion = 'Есть несохранённые изменения настроек. Уйти без сохранения?';

function settingsPath(cameraId: string, tail: string): string {
  return `/cameras/${encodeURIComponent(cameraId)}/${tail}`;
}

function recordingHash(cameraId: string): string {
  return `#/cameras/${encodeURIComponent(cameraId)}/recording`;
}

const coordinate = new Intl.NumberFormat('ru-RU', { maximumFractionDigits: 4 });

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
    apiGet<CameraList>('/bootstrap')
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
    apiGet<SettingsAnswer>(settingsPath(cameraId, 'recording-settings'))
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
      const answer = await apiPost<SettingsAnswer>(settingsPath(cameraId, 'recording-settings'), edited);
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
      setDecision(await apiPost<MotionDecision>(settingsPath(cameraId, 'motion/simulate'), { settings: edited, sample: tried }));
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

interface ZoneTableProps {
  zones: readonly DrawnZone[];
  selected: number;
  matched: readonly string[];
  onSelect: (index: number) => void;
  onChange: (index: number, zone: DrawnZone) => void;
  onDelete: (index: number) => void;
}

/** The zones as a list: name and kind to edit, vertex count, deletion. */
function ZoneTable({ zones, selected, matched, onSelect, onChange, onDelete }: ZoneTableProps) {
  if (zones.length === 0) return <p className="muted">Зон нет: движение учитывается во всём кадре.</p>;
  return (
    <table className="grid zone-table" data-testid="zone-table">
      <thead>
        <tr>
          <th>Зона</th>
          <th>Тип</th>
          <th className="number">Вершин</th>
          <th />
        </tr>
      </thead>
      <tbody>
        {zones.map((zone, i) => (
          <tr
            key={i}
            className={[i === selected ? 'selected' : '', matched.includes(zone.id) ? 'matched' : ''].join(' ')}
            onClick={() => onSelect(i)}
          >
            <td>
              <span className={`swatch zone-${zone.kind}`} />
              <input
                value={zone.name}
                aria-label={`Название зоны ${zone.id}`}
                onChange={(e) => onChange(i, { ...zone, name: e.target.value })}
              />
              <span className="muted zone-id">{zone.id}</span>
            </td>
            <td>
              <select value={zone.kind} onChange={(e) => onChange(i, { ...zone, kind: e.target.value as Zone['kind'] })}>
                {zoneKinds.map((k) => (
                  <option key={k.value} value={k.value}>
                    {k.label}
                  </option>
                ))}
              </select>
            </td>
            <td className="number">{zone.points.length}</td>
            <td>
              <button
                type="button"
                className="secondary"
                onClick={(e) => {
                  e.stopPropagation();
                  onDelete(i);
                }}
              >
                Удалить
              </button>
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

interface SimulationPanelProps {
  sample: MotionSample;
  decision: MotionDecision | null;
  zones: readonly DrawnZone[];
  busy: boolean;
  error: string | null;
  onSample: (sample: MotionSample) => void;
  onSimulate: () => void;
}

/** The motion sample to try against the unsaved settings, and the server's decision. */
function SimulationPanel({ sample, decision, zones, busy, error, onSample, onSimulate }: SimulationPanelProps) {
  const zoneName = (id: string) => {
    const zone = zones.find((z) => z.id === id);
    return zone ? `${zone.name} (${kindLabel(zone.kind)})` : id;
  };
  return (
    <div className="panel" data-testid="simulation">
      <h2>Проверка движения</h2>
      <p className="muted">
        Точка: {coordinate.format(sample.point.x)} × {coordinate.format(sample.point.y)}. Проверяются текущие, ещё не
        сохранённые настройки.
      </p>
      <div className="settings-numbers">
        <label>
          Объект
          <select
            value={sample.objectClass}
            data-testid="sample-class"
            onChange={(e) => onSample({ ...sample, objectClass: e.target.value as MotionSample['objectClass'] })}
          >
            {objectClasses.map((c) => (
              <option key={c.value} value={c.value}>
                {c.label}
              </option>
            ))}
          </select>
        </label>
        <NumberField
          label="Уверенность (0–1)"
          value={sample.confidence}
          {...sampleRanges.confidence}
          testId="sample-confidence"
          onChange={(confidence) => onSample({ ...sample, confidence })}
        />
        <NumberField
          label="Доля движения, % (0–100)"
          value={sample.motionPercent}
          {...sampleRanges.motionPercent}
          testId="sample-motion"
          onChange={(motionPercent) => onSample({ ...sample, motionPercent })}
        />
        <NumberField
          label="Длительность, мс (0–3600000)"
          value={sample.durationMs}
          {...sampleRanges.durationMs}
          testId="sample-duration"
          onChange={(durationMs) => onSample({ ...sample, durationMs })}
        />
      </div>
      <label className="check">
        <input
          type="checkbox"
          checked={sample.vegetationDetected}
          onChange={(e) => onSample({ ...sample, vegetationDetected: e.target.checked })}
        />
        Обнаружена растительность
      </label>
      <div className="toolbar">
        <button type="button" onClick={onSimulate} disabled={busy} data-testid="simulate-motion">
          {busy ? 'Проверка…' : 'Проверить'}
        </button>
      </div>
      {error && (
        <div className="field-error" role="alert" data-testid="simulate-error">
          {error}
        </div>
      )}
      {decision && (
        <div className={`decision ${decision.wouldRecord ? 'records' : 'idle'}`} data-testid="decision">
          <div>
            <span className={`badge ${decision.wouldRecord ? 'ok' : 'bad'}`}>
              {decision.wouldRecord ? 'Запись начнётся' : 'Запись не начнётся'}
            </span>{' '}
            <code data-testid="decision-reason">{decision.reason}</code>
          </div>
          <p data-testid="decision-message">{decision.message}</p>
          <p className="muted">
            Зоны с точкой:{' '}
            {decision.matchedZones.length === 0 ? 'нет' : decision.matchedZones.map(zoneName).join(', ')}
          </p>
          <p className="muted">Симуляция: ничего не записывается.</p>
        </div>
      )}
    </div>
  );
}
