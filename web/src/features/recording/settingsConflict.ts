// A save of recording settings refused because another save came first. The
// operator's draft was made from one stored version (the base); another
// version is stored now. The operator sees, field by field and zone by zone,
// what the stored version and the draft each changed, and may re-apply the
// draft onto the stored version: every field and zone the draft changed
// takes the draft's value, everything else the stored one, so that neither
// side's zones are lost.

import { drawnZones, nextZoneId, type Settings, type Zone } from './recording';
import { settingFields, zoneEdits, zoneWords } from './settingsWords';
import type { ConflictTableRow } from '../../lib/ConflictTable';

/** A refused save waiting for the operator: the base of the draft, the version stored now and its tag. */
export interface SettingsConflict {
  base: Settings;
  fresh: Settings;
  freshTag: string | null;
}

/** One row of the comparison: what it is, its value in each version in words, and who changed it. */
export type ConflictRow = ConflictTableRow;

function same(a: unknown, b: unknown): boolean {
  return JSON.stringify(a ?? null) === JSON.stringify(b ?? null);
}

const kAbsent = '—';

/** A zone's cell: absent, as it was, or as it is now with what changed since the base. */
function zoneCell(base: Zone | undefined, zone: Zone | undefined): string {
  if (!zone) return base ? 'удалена' : kAbsent;
  const edits = base ? zoneEdits(base, zone) : [];
  return edits.length === 0 ? zoneWords(zone) : `${zoneWords(zone)}: ${edits.join('; ')}`;
}

/** compareSettings lists what the stored version or the draft changed relative to the base, fields first, then zones. */
export function compareSettings(base: Settings, stored: Settings, draft: Settings): ConflictRow[] {
  const rows: ConflictRow[] = [];
  for (const field of settingFields) {
    const values = { base: base[field.key], stored: stored[field.key], draft: draft[field.key] };
    const storedChanged = !same(values.base, values.stored);
    const draftChanged = !same(values.base, values.draft);
    if (!storedChanged && !draftChanged) continue;
    rows.push({
      key: field.key,
      label: field.label,
      base: field.describe(values.base),
      stored: field.describe(values.stored),
      draft: field.describe(values.draft),
      storedChanged,
      draftChanged,
    });
  }
  const [was, now, mine] = [drawnZones(base), drawnZones(stored), drawnZones(draft)];
  const inBase = new Set(was.map((z) => z.id));
  for (const zone of was) {
    const s = now.find((z) => z.id === zone.id);
    const d = mine.find((z) => z.id === zone.id);
    const storedChanged = !same(zone, s);
    const draftChanged = !same(zone, d);
    if (!storedChanged && !draftChanged) continue;
    rows.push({
      key: `zone:${zone.id}`,
      label: `Зона «${zone.name}»`,
      base: zoneWords(zone),
      stored: zoneCell(zone, s),
      draft: zoneCell(zone, d),
      storedChanged,
      draftChanged,
    });
  }
  // Zones new on either side are different zones, even where their ids agree.
  for (const zone of now.filter((z) => !inBase.has(z.id))) {
    rows.push({ key: `stored:${zone.id}`, label: `Новая зона «${zone.name}»`, base: kAbsent, stored: zoneWords(zone), draft: kAbsent, storedChanged: true, draftChanged: false });
  }
  for (const zone of mine.filter((z) => !inBase.has(z.id))) {
    rows.push({ key: `draft:${zone.id}`, label: `Новая зона «${zone.name}»`, base: kAbsent, stored: kAbsent, draft: zoneWords(zone), storedChanged: false, draftChanged: true });
  }
  return rows;
}

/**
 * reapplySettings puts the operator's changes onto the stored version: a
 * field the draft changed keeps the draft's value; a zone the draft changed
 * or removed is changed or removed in the stored list; zones the draft added
 * are added after the stored ones, with a new id where the stored version
 * already uses theirs. Everything else is as stored.
 */
export function reapplySettings(base: Settings, stored: Settings, draft: Settings): Settings {
  const next = structuredClone(stored) as Record<string, unknown>;
  for (const field of settingFields) {
    if (!same(base[field.key], draft[field.key])) next[field.key] = structuredClone(draft[field.key]);
  }
  const mine = drawnZones(draft);
  const inBase = new Set(drawnZones(base).map((z) => z.id));
  const zones: Zone[] = drawnZones(stored).map((z) => structuredClone(z));
  for (const zone of drawnZones(base)) {
    const edited = mine.find((z) => z.id === zone.id);
    if (same(zone, edited)) continue;
    const at = zones.findIndex((z) => z.id === zone.id);
    if (!edited) {
      if (at >= 0) zones.splice(at, 1);
    } else if (at >= 0) {
      zones[at] = structuredClone(edited);
    } else {
      // Removed in the stored version, changed in the draft: the operator's change keeps it.
      zones.push(structuredClone(edited));
    }
  }
  for (const zone of mine.filter((z) => !inBase.has(z.id))) {
    const id = zones.some((z) => z.id === zone.id) ? nextZoneId(zones) : zone.id;
    zones.push({ ...structuredClone(zone), id });
  }
  next.zones = zones;
  return next as unknown as Settings;
}
