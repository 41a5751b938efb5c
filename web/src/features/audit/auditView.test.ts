import { describe, expect, it } from 'vitest';
import { describeValue, flatten, parseRecord, recordChanges } from './auditView';

describe('describeValue', () => {
  it.each([
    ['pending', 'Ожидает проверки'],
    ['revision=2; simulation_only', 'версия 2; только симуляция'],
    ['archived; revision=3', 'в архиве; версия 3'],
    ['planned; run-0123456789abcdef01234567; delivery_disabled', 'итог проверки: план построен; прогон записан в историю; доставка отключена'],
    ['review_required', 'итог проверки: нужна проверка оператором'],
    ['something new', 'something new'],
  ])('%s', (value, words) => {
    expect(describeValue(value)).toBe(words);
  });
});

describe('recordChanges', () => {
  const before = { version: 1, mode: 'motion', motion: { sensitivity: 5, minArea: 0.02 }, zones: [{ id: 'z1', points: [{ x: 0.1, y: 0.2 }] }] };

  it('lists only the fields that differ, added and removed ones included', () => {
    const after = { version: 1, mode: 'continuous', motion: { sensitivity: 7, minArea: 0.02 }, zones: [] };
    expect(recordChanges(before, after)).toEqual([
      { path: 'mode', before: '"motion"', after: '"continuous"' },
      { path: 'motion.sensitivity', before: '5', after: '7' },
      { path: 'zones', before: null, after: '[]' },
      { path: 'zones[0].id', before: '"z1"', after: null },
      { path: 'zones[0].points[0].x', before: '0.1', after: null },
      { path: 'zones[0].points[0].y', before: '0.2', after: null },
    ]);
  });

  it('is empty for equal records', () => {
    expect(recordChanges(before, JSON.parse(JSON.stringify(before)))).toEqual([]);
  });

  it('reads records only from JSON objects and arrays', () => {
    expect(parseRecord('{"a":1}')).toEqual({ a: 1 });
    expect(parseRecord('pending')).toBeNull();
    expect(parseRecord('{broken')).toBeNull();
    expect(parseRecord(undefined)).toBeNull();
    expect([...flatten({ a: { b: [1, 2] } }).keys()]).toEqual(['a.b[0]', 'a.b[1]']);
  });
});

describe('a scenario record in words', () => {
  it('is told from other records and listed field by field with labels', async () => {
    const { looksLikeScenario, scenarioWords } = await import('./auditView');
    const scenario = {
      id: 'scenario-1',
      revision: 2,
      name: 'Дым у входа',
      description: '',
      enabled: true,
      cameraId: 'camera-9',
      zone: '',
      objectId: '',
      trigger: { mode: 'any', eventTypes: ['smoke'], withinSeconds: 0 },
      conditions: { minConfidence: 0.8, minDurationSeconds: 0, plateNumbers: [], schedule: { enabled: false, days: [], start: '', end: '', timezone: '' } },
      cooldownSeconds: 60,
      actions: [],
      requireReview: false,
    };
    expect(looksLikeScenario(scenario)).toBe(true);
    expect(looksLikeScenario({ mode: 'off', sensitivity: 60 })).toBe(false);
    const words = scenarioWords(scenario as never, (id) => `камера ${id}`);
    expect(words.slice(0, 4)).toEqual([
      { label: 'Название', value: 'Дым у входа' },
      { label: 'Описание', value: '—' },
      { label: 'Включён', value: 'да' },
      { label: 'Камера', value: 'камера camera-9' },
    ]);
    expect(JSON.stringify(words)).not.toMatch(/smoke|any|eventTypes/);
  });
});
