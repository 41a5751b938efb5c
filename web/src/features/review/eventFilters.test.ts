import { describe, expect, it } from 'vitest';
import type { Event } from '../../api/types';
import { applyFilters, choiceCounts, filterParams, kNoFilters, parseFilters, withFilter, type EventFilters } from './eventFilters';

function event(id: string, type: string, siteId: string, cameraId: string, at: string, reviewStatus: string): Event {
  return { id, type, siteId, cameraId, occurredAt: `2026-10-24T${at}:00+10:00`, reviewStatus, title: id } as Event;
}

const context = {
  cameras: [
    { id: 'n1', siteId: 'north' },
    { id: 'n2', siteId: 'north' },
    { id: 'o1', siteId: 'office' },
  ],
  asOf: '2026-10-24T14:32:00+10:00',
};

const events = [
  event('a', 'entry', 'north', 'n1', '14:00', 'pending'),
  event('b', 'exit', 'north', 'n2', '12:00', 'confirmed'),
  event('c', 'face_match', 'office', 'o1', '14:29', 'pending'),
  event('d', 'entry', 'north', 'n1', '08:00', 'dismissed'),
  // Its camera belongs to another site: the server's site view leaves it out, and so do the filters.
  event('e', 'entry', 'north', 'o1', '14:10', 'pending'),
  // After the demo clock: in no time window.
  event('f', 'entry', 'office', 'o1', '15:00', 'pending'),
];

const filters = (set: Partial<EventFilters>): EventFilters => ({ ...kNoFilters, ...set });

describe('applyFilters', () => {
  it.each([
    ['nothing chosen', {}, ['a', 'b', 'c', 'd', 'e', 'f']],
    ['a type', { type: 'entry' }, ['a', 'd', 'e', 'f']],
    ['a site, its cameras only', { siteId: 'north' }, ['a', 'b', 'd']],
    ['a camera', { cameraId: 'o1' }, ['c', 'e', 'f']],
    ['a status', { status: 'pending' }, ['a', 'c', 'e', 'f']],
    ['the last hour, up to the demo clock', { window: '1h' }, ['a', 'c', 'e']],
    ['the last 3 hours', { window: '3h' }, ['a', 'b', 'c', 'e']],
    ['combined', { siteId: 'north', status: 'pending', window: '1h' }, ['a']],
    ['combined to nothing', { type: 'exit', status: 'pending' }, []],
  ] as const)('%s', (_label, set, ids) => {
    expect(applyFilters(events, filters(set), context).map((e) => e.id)).toEqual(ids);
  });
});

describe('choiceCounts', () => {
  it('counts what each choice of one dimension leaves beside the other filters', () => {
    const counts = choiceCounts(events, filters({ status: 'pending', type: 'exit' }), 'type', ['entry', 'exit', 'face_match'], context);
    expect(Object.fromEntries(counts)).toEqual({ '': 4, entry: 3, exit: 0, face_match: 1 });
    const sites = choiceCounts(events, filters({ status: 'pending' }), 'siteId', ['north', 'office'], context);
    expect(Object.fromEntries(sites)).toEqual({ '': 4, north: 1, office: 2 });
  });
});

describe('the address', () => {
  it.each([
    ['empty', '', kNoFilters, []],
    ['every filter', 'type=exit&siteId=north&cameraId=n2&status=confirmed&window=3h', filters({ type: 'exit', siteId: 'north', cameraId: 'n2', status: 'confirmed', window: '3h' }), []],
    ['an unknown type and window are said, not applied', 'type=sabotage&window=2d&status=pending', filters({ status: 'pending' }), ['sabotage', '2d']],
    ['blanks are no filter', 'type=%20&status=', kNoFilters, []],
  ] as const)('%s', (_label, query, want, unknown) => {
    const parsed = parseFilters(new URLSearchParams(query));
    expect(parsed.filters).toEqual(want);
    expect(parsed.unknown).toEqual(unknown);
  });

  it('writes back only the filters chosen, and a link reads them again', () => {
    const chosen = filters({ siteId: 'north', window: '1h' });
    expect(filterParams(chosen)).toEqual({ siteId: 'north', window: '1h' });
    expect(parseFilters(new URLSearchParams(filterParams(chosen))).filters).toEqual(chosen);
  });

  it('lets go of a camera of another site when the site changes', () => {
    expect(withFilter(filters({ cameraId: 'o1' }), 'siteId', 'north', context)).toEqual(filters({ siteId: 'north' }));
    expect(withFilter(filters({ cameraId: 'n1' }), 'siteId', 'north', context)).toEqual(filters({ siteId: 'north', cameraId: 'n1' }));
  });
});
