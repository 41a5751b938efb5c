import { describe, expect, it } from 'vitest';
import {
  hasUnsavedChanges,
  newZone,
  nextZoneId,
  settingsMessagePlace,
  type Settings,
  type Zone,
} from './recording';
import { kDefaultSettings } from './testSettings';

const defaults: Settings = kDefaultSettings;

const triangle = [
  { x: 0, y: 0 },
  { x: 0.5, y: 0 },
  { x: 0, y: 0.5 },
];

describe('zones', () => {
  it('numbers new zones by the first free id and names them after their kind', () => {
    const zones: Zone[] = [
      { id: 'zone-1', name: 'Вход', kind: 'include', points: triangle },
      { id: 'zone-3', name: 'Клумба', kind: 'vegetation', points: triangle },
    ];
    expect(nextZoneId([])).toBe('zone-1');
    expect(nextZoneId(zones)).toBe('zone-2');
    expect(newZone(zones, 'include', triangle)).toEqual({
      id: 'zone-2',
      name: 'Обнаружение 2',
      kind: 'include',
      points: triangle,
    });
    expect(newZone(zones, 'exclude', triangle).name).toBe('Исключение 1');
  });
});

describe('unsaved changes', () => {
  const withZone = { ...defaults, zones: [{ id: 'zone-1', name: 'Вход', kind: 'include', points: triangle }] };
  it.each([
    ['the same values', defaults, { ...defaults }, false],
    ['zones null and empty alike', defaults, { ...defaults, zones: null }, false],
    ['another mode', defaults, { ...defaults, mode: 'motion' }, true],
    ['another threshold', defaults, { ...defaults, minMotionPercent: 1.6 }, true],
    ['a new zone', defaults, withZone, true],
    [
      'a moved vertex',
      withZone,
      { ...withZone, zones: [{ ...withZone.zones[0], points: [...triangle.slice(0, 2), { x: 0, y: 0.6 }] }] },
      true,
    ],
    ['a renamed zone', withZone, { ...withZone, zones: [{ ...withZone.zones[0], name: 'Въезд' }] }, true],
  ])('%s', (_, saved, edited, changed) => {
    expect(hasUnsavedChanges(saved as Settings, edited as Settings)).toBe(changed);
  });

  it('nothing is unsaved before the settings are loaded', () => {
    expect(hasUnsavedChanges(null, defaults)).toBe(false);
  });
});

describe('where a refusal belongs', () => {
  it.each([
    ['Версия настроек или режим записи не поддерживается', 'mode'],
    ['Параметры движения или длительность выходят за допустимый диапазон', 'numbers'],
    ['Допускается не более 8 зон', 'zones'],
    ['Зона «Вход»: требуется от 3 до 16 вершин', 'zones'],
    ['Координаты зон должны быть в диапазоне 0–1', 'zones'],
    ['Границы зоны не должны пересекаться', 'zones'],
    ['Площадь зоны слишком мала', 'zones'],
    ['Камера не найдена', 'form'],
  ])('%s → %s', (message, place) => {
    expect(settingsMessagePlace(message)).toBe(place);
  });
});
