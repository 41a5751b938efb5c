import { describe, expect, it } from 'vitest';
import type { Event } from '../../api/types';
import { arrangeFeed, holdFeed, nextPendingAfter, nextPendingIn, pendingCount, replaceEvent, sortFeed, withOwnDecision } from './eventFeed';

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

describe('a held queue', () => {
  const first = event('first', '2026-10-24T12:00:00+10:00', 'pending');
  const second = event('second', '2026-10-24T11:00:00+10:00', 'pending');
  const done = event('done', '2026-10-24T13:00:00+10:00', 'confirmed');
  const events = [done, second, first];
  const held = holdFeed(events);
  const confirmed = (e: Event): Event => ({ ...e, reviewStatus: 'confirmed' });
  const later = event('later', '2026-10-24T14:00:00+10:00', 'pending');

  // Each row: what the server answers now, how the operator's queue was held, and what it shows.
  it.each([
    ['nothing held: feed order', events, null, ['first', 'second', 'done'], 0, [], false],
    ['nothing changed', events, held, ['first', 'second', 'done'], 0, [], false],
    ['the first confirmed elsewhere stays where it is, marked', [done, second, confirmed(first)], held, ['first', 'second', 'done'], 0, ['first'], true],
    ['a new event is counted, not inserted', [...events, later], held, ['first', 'second', 'done'], 1, [], true],
    ['the operator\'s own decision is not marked', [done, second, confirmed(first)], withOwnDecision(held, confirmed(first)), ['first', 'second', 'done'], 0, [], true],
  ] as const)('%s', (_label, now, hold, order, arrived, changed, stale) => {
    const view = arrangeFeed(now, hold);
    expect(view.rows.map((e) => e.id)).toEqual(order);
    expect(view.arrived).toBe(arrived);
    expect([...view.changed]).toEqual(changed);
    expect(view.stale).toBe(stale);
  });

  it('keeps a held row that a filter no longer takes (decided, with "pending" chosen) until the queue reorders', () => {
    const pendingOnly = [second];
    const everything = [done, second, confirmed(first)];
    const heldPending = holdFeed([second, first]);
    const view = arrangeFeed(pendingOnly, heldPending, everything);
    expect(view.rows.map((e) => e.id)).toEqual(['first', 'second']);
    expect(view.outside).toBe(1);
    expect(view.stale).toBe(true);
    expect(arrangeFeed(pendingOnly, null, everything).rows.map((e) => e.id)).toEqual(['second']);
  });

  it('goes on to the next pending row in the order shown', () => {
    const rows = arrangeFeed([done, second, confirmed(first)], held).rows;
    expect(nextPendingIn(rows, 'done')).toBe('second');
    expect(nextPendingIn([first, second], 'first')).toBe('second');
  });
});
