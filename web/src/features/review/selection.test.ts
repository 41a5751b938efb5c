import { describe, expect, it } from 'vitest';
import type { Event } from '../../api/types';
import { keepShown, kNoSelection, planBulk, toggleAll, toggleOne, toggleRange, type Selection } from './selection';

const rows = ['a', 'b', 'c', 'd', 'e'];
const sel = (ids: string[], anchor: string | null = null): Selection => ({ ids: new Set(ids), anchor });
const ids = (s: Selection) => [...s.ids].sort();

describe('selection', () => {
  it.each([
    ['a click selects one and anchors there', toggleOne(kNoSelection, 'b'), ['b'], 'b'],
    ['a second click lets it go', toggleOne(sel(['b'], 'b'), 'b'), [], 'b'],
    ['Shift+click selects from the anchor down', toggleRange(sel(['b'], 'b'), rows, 'd'), ['b', 'c', 'd'], 'd'],
    ['Shift+click selects from the anchor up', toggleRange(sel(['d'], 'd'), rows, 'a'), ['a', 'b', 'c', 'd'], 'a'],
    ['Shift+click on a selected row lets the range go', toggleRange(sel(['a', 'b', 'c', 'd'], 'a'), rows, 'c'), ['d'], 'c'],
    ['Shift+click without an anchor is a click', toggleRange(kNoSelection, rows, 'c'), ['c'], 'c'],
    ['Shift+click from an anchor no longer shown is a click', toggleRange(sel(['x'], 'x'), rows, 'c'), ['c', 'x'], 'c'],
    ['Ctrl+A takes every row shown', toggleAll(sel(['b']), rows), rows, null],
    ['Ctrl+A with every row selected lets all go', toggleAll(sel(rows), rows), [], null],
    ['a filter keeps only the rows it shows', keepShown(sel(['a', 'x', 'c'], 'x'), rows), ['a', 'c'], null],
  ] as const)('%s', (_label, result, want, anchor) => {
    expect(ids(result)).toEqual([...want].sort());
    expect(result.anchor).toBe(anchor);
  });

  it('keeps the same selection when every selected row is shown', () => {
    const kept = sel(['a', 'b'], 'a');
    expect(keepShown(kept, rows)).toBe(kept);
  });
});

describe('planBulk', () => {
  const event = (id: string, reviewStatus: string) => ({ id, reviewStatus, title: id }) as Event;
  const events = [event('p1', 'pending'), event('p2', 'pending'), event('c1', 'confirmed'), event('d1', 'dismissed'), event('other', 'pending')];
  it.each([
    ['confirm: pending and dismissed change, the confirmed one stays, a reversal counted', 'confirm', ['p1', 'p2', 'c1', 'd1'], ['p1', 'p2', 'd1'], 1, 1],
    ['dismiss: the confirmed one is a reversal', 'dismiss', ['p1', 'c1'], ['p1', 'c1'], 1, 0],
    ['nothing to change', 'dismiss', ['d1'], [], 0, 1],
  ] as const)('%s', (_label, decision, chosen, changes, reversals, unchanged) => {
    const plan = planBulk(events, sel([...chosen]), decision);
    expect(plan.changes.map((c) => c.event.id)).toEqual(changes);
    expect(plan.changes.map((c) => c.seen)).toEqual(changes.map((id) => events.find((e) => e.id === id)!.reviewStatus));
    expect(plan.reversals).toBe(reversals);
    expect(plan.unchanged).toBe(unchanged);
  });
});
