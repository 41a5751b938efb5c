// The dashboard's event feed: what needs the operator comes first.
import type { Event } from '../../api/types';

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
  return nextPendingIn(sortFeed(events), decidedId);
}

/** nextPendingAfter for rows in the order they are shown, which a held queue keeps. */
export function nextPendingIn(rows: readonly Event[], decidedId: string): string | null {
  const pending = rows.filter((event) => event.reviewStatus === 'pending');
  const at = pending.findIndex((event) => event.id === decidedId);
  if (at < 0) return pending[0]?.id ?? null;
  return pending[at + 1]?.id ?? pending[at - 1]?.id ?? null;
}

/**
 * The queue as the operator saw it when they came into it: the order of its
 * rows and each event's review status then. While the operator works in the
 * queue (pointer over it, or focus in it), rows keep this order, so that no
 * row moves under the pointer or the focus when the server is read again.
 */
export interface HeldFeed {
  order: readonly string[];
  statuses: Readonly<Record<string, string>>;
}

/** holdFeed takes the queue as it is shown now (in feed order). */
export function holdFeed(events: readonly Event[]): HeldFeed {
  const rows = sortFeed(events);
  return { order: rows.map((e) => e.id), statuses: Object.fromEntries(rows.map((e) => [e.id, e.reviewStatus])) };
}

/** A held queue with one event's status as the operator's own decision left it, so it is not marked as changed elsewhere. */
export function withOwnDecision(held: HeldFeed, reviewed: Event): HeldFeed {
  return { ...held, statuses: { ...held.statuses, [reviewed.id]: reviewed.reviewStatus } };
}

/** What the queue shows: its rows, how many events arrived since it was held, and which rows changed elsewhere. */
export interface FeedView {
  rows: Event[];
  /** Events not shown yet, waiting for the operator to let the queue reorder. */
  arrived: number;
  /** Rows whose review status changed since the queue was held, not by this operator. */
  changed: ReadonlySet<string>;
  /** Held rows that the filters no longer take (decided, with "pending" chosen): they leave when the queue reorders. */
  outside: number;
  /** Whether letting the queue reorder would change what it shows or where. */
  stale: boolean;
}

/**
 * arrangeFeed lays out the latest events: in feed order when nothing is
 * held; otherwise in the held order, each row with its latest status (looked
 * up among `everyEvent`, the events before filtering), new events counted
 * rather than inserted, and rows changed elsewhere marked.
 */
export function arrangeFeed(events: readonly Event[], held: HeldFeed | null, everyEvent: readonly Event[] = events): FeedView {
  const sorted = sortFeed(events);
  if (!held) return { rows: sorted, arrived: 0, changed: new Set(), outside: 0, stale: false };
  // A held row stays while it is held even when a filter no longer takes it (decided, with "pending" chosen):
  // it leaves when the queue reorders, never under the operator's hand.
  const byId = new Map(everyEvent.map((e) => [e.id, e]));
  const rows = held.order.flatMap((id) => byId.get(id) ?? []);
  const shown = new Set(held.order);
  const arrived = events.filter((e) => !shown.has(e.id)).length;
  const changed = new Set(rows.filter((e) => held.statuses[e.id] !== e.reviewStatus).map((e) => e.id));
  const taken = new Set(events.map((e) => e.id));
  const outside = rows.filter((e) => !taken.has(e.id)).length;
  const stale = arrived > 0 || rows.length !== sorted.length || rows.some((e, i) => e.id !== sorted[i].id);
  return { rows, arrived, changed, outside, stale };
}
