// Recording settings in the operator's words: each field by its label with
// its value, and zones as what happened to them (added, removed, renamed,
// their vertices moved), never as JSON paths. The audit log and the
// conflict panel of the recording screen both read settings this way.

import { kindLabel, numericFields, recordingModes, type Settings, type Zone } from './recording';

/** One scalar field of the settings: its label, and its value in words. */
export interface SettingField {
  key: keyof Settings;
  label: string;
  describe: (value: unknown) => string;
}

const numberFormat = new Intl.NumberFormat('ru-RU', { maximumFractionDigits: 4 });

/** A number as the console writes numbers; anything else as a dash. */
export function numberWords(value: unknown): string {
  return typeof value === 'number' && Number.isFinite(value) ? numberFormat.format(value) : '—';
}

const yesNo = (value: unknown) => (value === true ? 'да' : value === false ? 'нет' : '—');

/** The scalar fields of the settings, in the order of the form. */
export const settingFields: readonly SettingField[] = [
  { key: 'version', label: 'Версия формата настроек', describe: numberWords },
  {
    key: 'mode',
    label: 'Режим записи',
    describe: (value) => recordingModes.find((m) => m.value === value)?.label ?? 'неизвестный режим',
  },
  ...numericFields.map((f) => ({ key: f.key, label: f.label, describe: numberWords })),
  { key: 'vegetationSuppression', label: 'Подавлять движение растительности', describe: yesNo },
  { key: 'objectsOverride', label: 'Люди и транспорт снимают маску растительности', describe: yesNo },
];

/** "1 вершина", "3 вершины", "5 вершин". */
export function vertexCountWords(count: number): string {
  const tens = count % 100;
  const ones = count % 10;
  const word = tens >= 11 && tens <= 14 ? 'вершин' : ones === 1 ? 'вершина' : ones >= 2 && ones <= 4 ? 'вершины' : 'вершин';
  return `${count} ${word}`;
}

/** A zone in a few words: «Обнаружение 1» (обнаружение, 4 вершины). */
export function zoneWords(zone: Zone): string {
  return `«${zone.name}» (${kindLabel(zone.kind).toLowerCase()}, ${vertexCountWords(zone.points?.length ?? 0)})`;
}

/** A point of the picture in percent of its width and height: (12,5 %; 40 %). */
export function pointWords(point: { x: number; y: number }): string {
  const percent = (unit: number) => numberFormat.format(Math.round(unit * 10000) / 100);
  return `(${percent(point.x)} %; ${percent(point.y)} %)`;
}

/** The zones of settings, none when the list is left out. */
function zonesOf(settings: Partial<Settings>): Zone[] {
  return Array.isArray(settings.zones) ? settings.zones : [];
}

/** What happened to one zone kept by id: each change in a line, nothing when it is the same. */
export function zoneEdits(before: Zone, after: Zone): string[] {
  const lines: string[] = [];
  if (before.name !== after.name) lines.push(`переименована в «${after.name}»`);
  if (before.kind !== after.kind) lines.push(`тип: ${kindLabel(before.kind).toLowerCase()} → ${kindLabel(after.kind).toLowerCase()}`);
  const was = before.points ?? [];
  const now = after.points ?? [];
  if (was.length === now.length && was.length > 0) {
    const moved = was.map((p, i) => ({ i, from: p, to: now[i] })).filter(({ from, to }) => from.x !== to.x || from.y !== to.y);
    const dx = now[0].x - was[0].x;
    const dy = now[0].y - was[0].y;
    const whole =
      moved.length === was.length &&
      was.length > 1 &&
      was.every((p, i) => Math.abs(now[i].x - p.x - dx) < 1e-9 && Math.abs(now[i].y - p.y - dy) < 1e-9);
    if (whole) {
      lines.push(`сдвинута целиком: ${pointWords(was[0])} → ${pointWords(now[0])} у вершины 1`);
    } else {
      for (const { i, from, to } of moved) lines.push(`вершина ${i + 1} сдвинута: ${pointWords(from)} → ${pointWords(to)}`);
    }
  } else if (was.length !== now.length) {
    lines.push(`вершины: было ${vertexCountWords(was.length)}, стало ${vertexCountWords(now.length)}`);
  }
  return lines;
}

/**
 * The changes of the zone list, one line each: zones added, removed and
 * changed (matched by id). An empty list when the zones are the same.
 */
export function zoneChanges(before: readonly Zone[], after: readonly Zone[]): string[] {
  const lines: string[] = [];
  const afterById = new Map(after.map((z) => [z.id, z]));
  const beforeIds = new Set(before.map((z) => z.id));
  for (const zone of before) {
    const now = afterById.get(zone.id);
    if (!now) {
      lines.push(`Удалена зона ${zoneWords(zone)}`);
      continue;
    }
    for (const edit of zoneEdits(zone, now)) lines.push(`Зона «${zone.name}»: ${edit}`);
  }
  for (const zone of after) {
    if (!beforeIds.has(zone.id)) lines.push(`Добавлена зона ${zoneWords(zone)}`);
  }
  return lines;
}

/** What a save changed, in lines of words: each field that differs, then the zones. */
export function settingsChanges(before: Partial<Settings>, after: Partial<Settings>): string[] {
  const lines: string[] = [];
  for (const field of settingFields) {
    const was = before[field.key];
    const now = after[field.key];
    if (JSON.stringify(was ?? null) !== JSON.stringify(now ?? null)) {
      lines.push(`${field.label}: ${field.describe(was)} → ${field.describe(now)}`);
    }
  }
  return [...lines, ...zoneChanges(zonesOf(before), zonesOf(after))];
}

/** Whether a record read from the audit log is recording settings. */
export function looksLikeSettings(record: unknown): record is Partial<Settings> {
  return record !== null && typeof record === 'object' && 'mode' in record && 'sensitivity' in record;
}
