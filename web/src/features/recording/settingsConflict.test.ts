import { describe, expect, it } from 'vitest';
import type { Settings, Zone } from './recording';
import { compareSettings, reapplySettings } from './settingsConflict';
import { settingsChanges, vertexCountWords, zoneChanges } from './settingsWords';
import { kDefaultSettings } from './testSettings';

const square = (x: number): { x: number; y: number }[] => [
  { x, y: 0.1 },
  { x: x + 0.2, y: 0.1 },
  { x: x + 0.2, y: 0.3 },
  { x, y: 0.3 },
];
const zone = (id: string, name: string, kind: Zone['kind'], x: number): Zone => ({ id, name, kind, points: square(x) });

const base: Settings = { ...kDefaultSettings, zones: [zone('zone-1', 'Двор', 'include', 0.1)] };

describe('words for settings', () => {
  it.each([
    [1, '1 вершина'],
    [3, '3 вершины'],
    [5, '5 вершин'],
    [11, '11 вершин'],
    [16, '16 вершин'],
    [22, '22 вершины'],
  ])('%i', (count, words) => expect(vertexCountWords(count)).toBe(words));

  it('names every changed field with its label, and zones as added, removed or moved', () => {
    const moved = { ...base.zones![0], points: square(0.1).map((p, i) => (i === 1 ? { x: 0.35, y: 0.15 } : p)) };
    const after: Settings = {
      ...base,
      mode: 'motion',
      sensitivity: 75,
      vegetationSuppression: false,
      zones: [moved, zone('zone-2', 'Обнаружение 1', 'include', 0.5)],
    };
    expect(settingsChanges(base, after)).toEqual([
      'Режим записи: Выключена → По движению',
      'Чувствительность: 60 → 75',
      'Подавлять движение растительности: да → нет',
      'Зона «Двор»: вершина 2 сдвинута: (30 %; 10 %) → (35 %; 15 %)',
      'Добавлена зона «Обнаружение 1» (обнаружение, 4 вершины)',
    ]);
    // An empty zone list gaining a zone reads as added, never as "zones: [] → нет".
    expect(settingsChanges({ ...base, zones: [] }, { ...base, zones: [zone('zone-1', 'Въезд', 'exclude', 0.4)] })).toEqual([
      'Добавлена зона «Въезд» (исключение, 4 вершины)',
    ]);
  });

  it('tells a whole zone moved, renamed, retyped, reshaped or removed', () => {
    const [yard] = base.zones!;
    const table: [Zone[], string[]][] = [
      [[{ ...yard, points: square(0.15) }], ['Зона «Двор»: сдвинута целиком: (10 %; 10 %) → (15 %; 10 %) у вершины 1']],
      [[{ ...yard, name: 'Сад', kind: 'vegetation' }], ['Зона «Двор»: переименована в «Сад»', 'Зона «Двор»: тип: обнаружение → растительность']],
      [[{ ...yard, points: square(0.1).slice(0, 3) }], ['Зона «Двор»: вершины: было 4 вершины, стало 3 вершины']],
      [[], ['Удалена зона «Двор» (обнаружение, 4 вершины)']],
      [[yard], []],
    ];
    for (const [after, lines] of table) expect(zoneChanges([yard], after)).toEqual(lines);
  });
});

describe('a conflict of two saves', () => {
  // Meanwhile stored elsewhere: continuous, sensitivity 90, an exclusion zone (also called zone-2).
  const stored: Settings = { ...base, mode: 'continuous', sensitivity: 90, zones: [...base.zones!, zone('zone-2', 'Исключение 1', 'exclude', 0.6)] };
  // The operator's draft: one zone added (zone-2 in the draft too), the first zone renamed.
  const draft: Settings = {
    ...base,
    preRollSeconds: 8,
    zones: [{ ...base.zones![0], name: 'Двор у входа' }, zone('zone-2', 'Обнаружение 1', 'include', 0.3)],
  };

  it('lists each side\'s changes field by field and zone by zone', () => {
    expect(compareSettings(base, stored, draft).map((r) => [r.label, r.base, r.stored, r.draft, r.storedChanged, r.draftChanged])).toEqual([
      ['Режим записи', 'Выключена', 'Постоянная', 'Выключена', true, false],
      ['Чувствительность', '60', '90', '60', true, false],
      ['Запись до события, с', '5', '5', '8', false, true],
      ['Зона «Двор»', '«Двор» (обнаружение, 4 вершины)', '«Двор» (обнаружение, 4 вершины)', '«Двор у входа» (обнаружение, 4 вершины): переименована в «Двор у входа»', false, true],
      ['Новая зона «Исключение 1»', '—', '«Исключение 1» (исключение, 4 вершины)', '—', true, false],
      ['Новая зона «Обнаружение 1»', '—', '—', '«Обнаружение 1» (обнаружение, 4 вершины)', false, true],
    ]);
  });

  it('re-applies the draft onto the stored version and keeps both sides\' zones', () => {
    const merged = reapplySettings(base, stored, draft);
    expect(merged).toMatchObject({ mode: 'continuous', sensitivity: 90, preRollSeconds: 8 });
    expect(merged.zones!.map((z) => [z.id, z.name, z.kind])).toEqual([
      ['zone-1', 'Двор у входа', 'include'],
      ['zone-2', 'Исключение 1', 'exclude'],
      ['zone-3', 'Обнаружение 1', 'include'],
    ]);
  });

  it('removes what the draft removed and keeps what the draft changed after the stored version removed it', () => {
    const removedHere: Settings = { ...base, zones: [] };
    expect(reapplySettings(base, stored, removedHere).zones!.map((z) => z.id)).toEqual(['zone-2']);
    const removedThere: Settings = { ...stored, zones: [] };
    const changedHere: Settings = { ...base, zones: [{ ...base.zones![0], kind: 'exclude' }] };
    expect(reapplySettings(base, removedThere, changedHere).zones!.map((z) => [z.id, z.kind])).toEqual([['zone-1', 'exclude']]);
    expect(compareSettings(base, stored, base).every((row) => !row.draftChanged)).toBe(true);
  });
});
