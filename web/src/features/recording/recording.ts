// Form logic of the recording settings editor and the motion simulation:
// labels, the server's ranges as input limits, zone creation, change detection
// and where a refusal message belongs on the form.

import type { components } from '../../api/schema';
import { countRange, schemaLimits, valueRange } from '../../lib/limits';
import type { Point } from './polygon';

/** A polygon zone as the server stores it. */
export type Zone = components['schemas']['MotionZone'];

/** A camera's recording settings as the server stores them. */
export type Settings = components['schemas']['RecordingSettings'];

/** A zone whose vertex list is set, as the editor works on it. */
export type DrawnZone = Zone & { points: Point[] };

/** drawnZones lists the zones of settings for the editor; a zone without a vertex list has no vertices. */
export function drawnZones(settings: Settings | null): DrawnZone[] {
  return (settings?.zones ?? []).map((z) => ({ ...z, points: z.points ?? [] }));
}

/** A motion sample for the simulation; the form always sends every field. */
export type MotionSample = Required<components['schemas']['MotionSample']>;

/** The numeric settings that the form edits. */
export type NumericSetting =
  | 'sensitivity'
  | 'minMotionPercent'
  | 'confirmationMs'
  | 'preRollSeconds'
  | 'postRollSeconds'
  | 'objectConfidence';

/** The recording modes with their labels. */
export const recordingModes = [
  { value: 'off', label: 'Выключена' },
  { value: 'continuous', label: 'Постоянная' },
  { value: 'motion', label: 'По движению' },
] as const;

/** One numeric field: its label and the inclusive range the server accepts. */
export interface NumericField {
  key: NumericSetting;
  label: string;
  min: number;
  max: number;
  step: number;
  /** Only whole numbers: the server reads the field as an integer. */
  integer?: boolean;
}

const settingsLimits = schemaLimits.RecordingSettings;

/** The numeric fields in form order, with the ranges the server validates. */
export const numericFields: readonly NumericField[] = [
  { key: 'sensitivity', label: 'Чувствительность', ...valueRange(settingsLimits.sensitivity), step: 1, integer: true },
  { key: 'minMotionPercent', label: 'Порог движения, % кадра', ...valueRange(settingsLimits.minMotionPercent), step: 0.1 },
  { key: 'confirmationMs', label: 'Время подтверждения, мс', ...valueRange(settingsLimits.confirmationMs), step: 50, integer: true },
  { key: 'preRollSeconds', label: 'Запись до события, с', ...valueRange(settingsLimits.preRollSeconds), step: 1, integer: true },
  { key: 'postRollSeconds', label: 'Запись после события, с', ...valueRange(settingsLimits.postRollSeconds), step: 1, integer: true },
  { key: 'objectConfidence', label: 'Уверенность для людей и транспорта', ...valueRange(settingsLimits.objectConfidence), step: 0.01 },
];

/** The zone kinds with their labels; the CSS class zone-<kind> gives each its colour. */
export const zoneKinds = [
  { value: 'include', label: 'Обнаружение' },
  { value: 'exclude', label: 'Исключение' },
  { value: 'vegetation', label: 'Растительность' },
] as const;

/** The most zones the server keeps for one camera. */
export const kMaxZones = countRange(settingsLimits.zones).max;

/** kindLabel gives the label of a zone kind, or the kind itself when unknown. */
export function kindLabel(kind: string): string {
  return zoneKinds.find((k) => k.value === kind)?.label ?? kind;
}

/** nextZoneId returns the first of zone-1, zone-2, … that no zone uses yet. */
export function nextZoneId(zones: readonly Zone[]): string {
  const used = new Set(zones.map((z) => z.id));
  for (let n = 1; ; n++) {
    const id = `zone-${n}`;
    if (!used.has(id)) return id;
  }
}

/** newZone makes a zone of the given kind from drawn vertices, named after its kind and number. */
export function newZone(zones: readonly Zone[], kind: Zone['kind'], points: Point[]): DrawnZone {
  const sameKind = zones.filter((z) => z.kind === kind).length;
  return { id: nextZoneId(zones), name: `${kindLabel(kind)} ${sameKind + 1}`, kind, points };
}

/** settingsKey writes settings in one canonical form, so that equal settings give equal keys. */
export function settingsKey(s: Settings): string {
  return JSON.stringify([
    s.version,
    s.mode,
    s.sensitivity,
    s.minMotionPercent,
    s.confirmationMs,
    s.preRollSeconds,
    s.postRollSeconds,
    s.vegetationSuppression,
    s.objectsOverride,
    s.objectConfidence,
    (s.zones ?? []).map((z) => [z.id, z.name, z.kind, (z.points ?? []).map((p) => [p.x, p.y])]),
  ]);
}

/** hasUnsavedChanges tells whether the edited settings differ from those last loaded or saved. */
export function hasUnsavedChanges(saved: Settings | null, edited: Settings | null): boolean {
  if (saved === null || edited === null) return false;
  return settingsKey(saved) !== settingsKey(edited);
}

/** Where on the form a refusal of the settings belongs. */
export type SettingsPlace = 'mode' | 'numbers' | 'zones' | 'form';

// The server's refusal texts of recording settings, by the part of the form they concern.
const settingsMessagePlaces: ReadonlyMap<string, SettingsPlace> = new Map([
  ['Версия настроек или режим записи не поддерживается', 'mode'],
  ['Параметры движения или длительность выходят за допустимый диапазон', 'numbers'],
  [`Допускается не более ${kMaxZones} зон`, 'zones'],
  ['Неверные имя, идентификатор или тип зоны', 'zones'],
  ['Координаты зон должны быть в диапазоне 0\u20131', 'zones'],
  ['Совпадающие вершины зоны недопустимы', 'zones'],
  ['Границы зоны не должны пересекаться', 'zones'],
  ['Площадь зоны слишком мала', 'zones'],
]);

/** settingsMessagePlace tells which part of the form a refusal message of the server concerns. */
export function settingsMessagePlace(message: string): SettingsPlace {
  // The vertex-count refusal names the zone: «Зона «…»: требуется от 3 до 16 вершин».
  if (message.startsWith('Зона «')) return 'zones';
  return settingsMessagePlaces.get(message) ?? 'form';
}

/** The object classes a motion sample may name. */
export const objectClasses = [
  { value: 'motion', label: 'Движение' },
  { value: 'vegetation', label: 'Растительность' },
  { value: 'person', label: 'Человек' },
  { value: 'vehicle', label: 'Транспорт' },
] as const;

/** defaultSample is the sample the simulation form starts with: a confident person in the middle of the picture. */
export function defaultSample(): MotionSample {
  return {
    point: { x: 0.5, y: 0.5 },
    objectClass: 'person',
    confidence: 0.8,
    motionPercent: 5,
    durationMs: 1000,
    vegetationDetected: false,
  };
}

/** The ranges the server accepts for a motion sample. */
export const sampleRanges = {
  confidence: { ...valueRange(schemaLimits.MotionSample.confidence), step: 0.01 },
  motionPercent: { ...valueRange(schemaLimits.MotionSample.motionPercent), step: 0.1 },
  durationMs: { ...valueRange(schemaLimits.MotionSample.durationMs), step: 100 },
} as const;
