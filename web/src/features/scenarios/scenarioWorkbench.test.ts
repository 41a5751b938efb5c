import { describe, expect, it } from 'vitest';
import { hasUnsavedDraft, initialWorkbench, workbenchReducer, type WorkbenchAction, type WorkbenchState } from './scenarioWorkbench';
import { blankScenario, type Scenario } from './scenario';

const v1: Scenario = { ...blankScenario('cam-1'), id: 'scenario-1', revision: 1, name: 'Дым у склада' };
const v2: Scenario = { ...v1, revision: 2, description: 'Изменено в другой вкладке' };

function run(...actions: WorkbenchAction[]): WorkbenchState {
  return actions.reduce(workbenchReducer, initialWorkbench());
}

describe('scenario workbench state', () => {
  it('keeps the draft through a conflict and re-applies it onto the new revision', () => {
    const edited = run({ type: 'open', scenario: v1, stored: v1 }, { type: 'edit', scenario: { ...v1, cooldownSeconds: 120 } });
    const conflicted = workbenchReducer(edited, { type: 'conflict', fresh: v2 });
    expect(conflicted.conflict).toEqual({ base: v1, fresh: v2 });
    expect(conflicted.draft?.cooldownSeconds).toBe(120);
    expect(hasUnsavedDraft(conflicted)).toBe(true);

    const reapplied = workbenchReducer(conflicted, { type: 'reapply' });
    expect(reapplied.conflict).toBeNull();
    expect(reapplied.stored).toBe(v2);
    expect(reapplied.draft).toMatchObject({ revision: 2, cooldownSeconds: 120, description: 'Изменено в другой вкладке' });
    expect(hasUnsavedDraft(reapplied)).toBe(true);
  });

  it('counts a new scenario as unsaved, and a draft back at its stored version as saved', () => {
    expect(hasUnsavedDraft(run({ type: 'open', scenario: blankScenario('cam-1'), stored: null }))).toBe(true);
    const back = run(
      { type: 'open', scenario: v1, stored: v1 },
      { type: 'edit', scenario: { ...v1, name: 'Другое' } },
      { type: 'edit', scenario: structuredClone(v1) },
    );
    expect(hasUnsavedDraft(back)).toBe(false);
  });

  it('keeps test events when the same scenario is reopened, and drops them for another', () => {
    const withEvents = run({ type: 'open', scenario: v1, stored: v1 }, { type: 'events', events: [] }, {
      type: 'events',
      events: [
        {
          id: 'event-1',
          type: 'smoke',
          cameraId: 'cam-1',
          zone: '',
          objectId: '',
          trackId: 'track-1',
          occurredAt: '2026-10-24T10:00:00+10:00',
          confidence: 0.9,
          durationSeconds: 3,
        },
      ],
    });
    expect(workbenchReducer(withEvents, { type: 'open', scenario: v2, stored: v2 }).events).toHaveLength(1);
    expect(workbenchReducer(withEvents, { type: 'open', scenario: blankScenario('cam-1'), stored: null }).events).toEqual([]);
  });

  it('closes the editor after an archive with a notice', () => {
    const closed = run({ type: 'open', scenario: v1, stored: v1 }, { type: 'close', notice: 'Сценарий перенесён в архив.' });
    expect(closed).toMatchObject({ draft: null, stored: null, notice: 'Сценарий перенесён в архив.' });
    expect(hasUnsavedDraft(closed)).toBe(false);
  });
});
