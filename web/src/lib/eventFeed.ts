// The dashboard's event feed: what needs the operator comes first.
import type { Event } from '../api/types';

function instant(value: string): number {
  const time = Date.parse(value);
  return Number.isNaN(time) ? Number.NEGATIVE_INFINITY : time;
}

/**
 * Orders the feed: pending events first, then the rest; within each group
 * the newest first, and events of the same instant in the server's order.
 * An unreadable time sorts last in its group. Returns a new array.
 */
export function sortFeed(events: readonly Event[]): Event[] {
  return events
    .map((event, index) => ({ event, index }))
    .sort((a, b) => {
      const pendingA = a.event.reviewStatus === 'pending' ? 0 : 1;
      const pendingB = b.event.reviewStatus === 'pending' ? 0 : 1;
      if (pendingA !== pendingB) return pendingA - pendingB;
      const byTime = instant(b.event.occurredAt) - instant(a.event.occurredAt);
      if (byTime !== 0 && !Number.isNaN(byTime)) return byTime;
      return a.index - b.index;
    })
    .map(({ event }) => event);
}

/** The feed with one event replaced by its reviewed version (matched by id). */
export function replaceEvent(events: readonly Event[], reviewed: Event): Event[] {
  return events.map((event) => (event.id === reviewed.id ? reviewed : event));
}

/** How many events still wait for review. */
export function pendingCount(events: readonly Event[]): number {
  return events.filter((event) => event.reviewStatus === 'pending').length;
}

/**
 * The pending event the operator works on after deciding `decidedId` (the
 * feed as it was before the decision): the next pending one in feed order,
 * else the one before it, or the first one after reversing an earlier
 * decision; null when none is left. Keeps a queue workable from the keyboard.
 */
export function nextPendingAfter(events: readonly Event[], decidedId: string): string | null {
  const pending = sortFeed(events).filter((event) => event.reviewStatus === 'pending');
  const at = pending.findIndex((event) => event.id === decidedId);
  if (at < 0) return pending[0]?.id ?? null;
  return pending[at + 1]?.id ?? pending[at - 1]?.id ?? null;
}
