import { describe, expect, it } from 'vitest';
import { compareVersions, describeValue, reapplyDraft } from './scenarioConflict';
import { blankScenario, type Scenario } from './scenario';

const base: Scenario = { ...blankScenario('cam-1'), id: 'scenario-1', revision: 1, name: 'Дым у склада' };
/** Another tab changed the description and the repeat pause, and stored revision 2. */
const stored: Scenario = { ...base, revision: 2, description: 'Изменено в другой вкладке', cooldownSeconds: 300 };
/** The operator changed the repeat pause too, and the schedule's days. */
const draft: Scenario = {
  ...base,
  cooldownSeconds: 120,
  conditions: { ...base.conditions, schedule: { ...base.conditions.schedule, days: [1, 2, 3, 4, 5] } },
};

describe('revision conflict', () => {
  it('lists the fields changed on either side, and by whom', () => {
    const rows = compareVersions(base, stored, draft).map((c) => [c.field.label, c.storedChanged, c.draftChanged, c.stored, c.draft]);
    expect(rows).toEqual([
      ['Описание', true, false, 'Изменено в другой вкладке', ''],
      ['Пауза повторов, с', true, true, 300, 120],
      ['Дни расписания', false, true, [0, 1, 2, 3, 4, 5, 6], [1, 2, 3, 4, 5]],
    ]);
  });

  it('re-applies the draft onto the stored version: the draft wins where it changed a field', () => {
    const merged = reapplyDraft(base, stored, draft);
    expect(merged).toMatchObject({
      id: 'scenario-1',
      revision: 2,
      description: 'Изменено в другой вкладке',
      cooldownSeconds: 120,
      conditions: { schedule: { days: [1, 2, 3, 4, 5], timezone: 'Asia/Vladivostok' } },
    });
    // Nothing of the inputs is shared or changed.
    expect(stored.cooldownSeconds).toBe(300);
    expect(merged.conditions).not.toBe(stored.conditions);
  });

  it('re-applying an untouched draft gives the stored version', () => {
    expect(reapplyDraft(base, stored, structuredClone(base))).toEqual(stored);
  });

  it.each([
    [['enabled'], false, 'нет'],
    [['cameraId'], 'cam-1', 'Камера 1'],
    [['trigger', 'mode'], 'sequence', 'события по порядку'],
    [['trigger', 'eventTypes'], ['smoke', 'fire'], 'Дым, Огонь'],
    [['conditions', 'schedule', 'days'], [0, 1, 6], 'Пн, Сб, Вс'],
    [['actions'], [{ id: 'action-1', type: 'alarm', target: 'control-room' }], 'Тревога на пульт (action-1)'],
    [['conditions', 'minConfidence'], 0.85, '0,85'],
    [['zone'], '', '—'],
  ])('describes %j = %j as %j', (path, value, text) => {
    expect(describeValue(path, value, () => 'Камера 1')).toBe(text);
  });
});
