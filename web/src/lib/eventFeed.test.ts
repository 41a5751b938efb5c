import { describe, expect, it } from 'vitest';
import type { Event } from '../api/types';
import { nextPendingAfter, pendingCount, replaceEvent, sortFeed } from './eventFeed';

function event(id: string, occurredAt: string, reviewStatus: string): Event {
  return { id, siteId: 's', cameraId: 'c', type: 'entry', occurredAt, reviewStatus, title: id } as Event;
}

describe('sortFeed', () => {
  it('puts pending events first, newest first within each group, ties in server order', () => {
    const events = [
      event('old-confirmed', '2026-10-24T08:00:00+10:00', 'confirmed'),
      event('old-pending', '2026-10-24T09:00:00+10:00', 'pending'),
      event('new-dismissed', '2026-10-24T12:00:00+10:00', 'dismissed'),
      event('new-pending', '2026-10-24T11:00:00+10:00', 'pending'),
      // The same instant as new-dismissed, written in UTC.
      event('same-instant', '2026-10-24T02:00:00Z', 'confirmed'),
      event('unreadable', 'yesterday', 'confirmed'),
    ];
    expect(sortFeed(events).map((e) => e.id)).toEqual([
      'new-pending',
      'old-pending',
      'new-dismissed',
      'same-instant',
      'old-confirmed',
      'unreadable',
    ]);
    expect(events[0].id).toBe('old-confirmed');
  });
});

describe('replaceEvent and pendingCount', () => {
  it('swaps in the reviewed event and counts what is left', () => {
    const events = [event('a', '2026-10-24T08:00:00+10:00', 'pending'), event('b', '2026-10-24T09:00:00+10:00', 'pending')];
    const updated = replaceEvent(events, { ...events[0], reviewStatus: 'confirmed' });
    expect(updated.map((e) => e.reviewStatus)).toEqual(['confirmed', 'pending']);
    expect(pendingCount(updated)).toBe(1);
  });
});

describe('nextPendingAfter', () => {
  const feed = [
    event('a', '2026-10-24T12:00:00+10:00', 'pending'),
    event('b', '2026-10-24T11:00:00+10:00', 'pending'),
    event('c', '2026-10-24T10:00:00+10:00', 'pending'),
    event('done', '2026-10-24T13:00:00+10:00', 'confirmed'),
  ];
  it.each([
    ['a', 'b'],
    ['b', 'c'],
    ['c', 'b'],
    // A reversal of a decided event goes to the first event that still waits.
    ['done', 'a'],
  ])('after %s goes to %s', (decided, next) => {
    expect(nextPendingAfter(feed, decided)).toBe(next);
  });
  it('is null once nothing waits', () => {
    expect(nextPendingAfter([event('x', '2026-10-24T12:00:00+10:00', 'pending')], 'x')).toBeNull();
  });
});
