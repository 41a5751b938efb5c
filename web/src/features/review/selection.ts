// The events the operator has selected in the review queue, for a decision
// on many at once: a click toggles one, Shift+click takes the range from the
// last one clicked, Ctrl+A (⌘A) takes every event shown. Only events shown
// can be selected, so a decision never reaches an event the filters hide.
import type { Event } from '../../api/types';

export interface Selection {
  ids: ReadonlySet<string>;
  /** The event a Shift+click range starts from: the last one toggled. */
  anchor: string | null;
}

export const kNoSelection: Selection = { ids: new Set(), anchor: null };

/** Selects or lets go one event, which becomes the anchor of a range. */
export function toggleOne(selection: Selection, id: string): Selection {
  const ids = new Set(selection.ids);
  if (ids.has(id)) ids.delete(id);
  else ids.add(id);
  return { ids, anchor: id };
}

/**
 * Shift+click: every row from the anchor to `id`, in the order shown, takes
 * the state the clicked row gets (selected when it was not). Without an
 * anchor among the rows it is a single toggle.
 */
export function toggleRange(selection: Selection, rows: readonly string[], id: string): Selection {
  const from = selection.anchor === null ? -1 : rows.indexOf(selection.anchor);
  const to = rows.indexOf(id);
  if (from < 0 || to < 0) return toggleOne(selection, id);
  const select = !selection.ids.has(id);
  const ids = new Set(selection.ids);
  for (const row of rows.slice(Math.min(from, to), Math.max(from, to) + 1)) {
    if (select) ids.add(row);
    else ids.delete(row);
  }
  return { ids, anchor: id };
}

/** Ctrl+A: every row shown; when every one is selected already, none. */
export function toggleAll(selection: Selection, rows: readonly string[]): Selection {
  const all = rows.length > 0 && rows.every((id) => selection.ids.has(id));
  return { ids: all ? new Set() : new Set(rows), anchor: selection.anchor };
}

/** The selection kept to the rows shown now (after a filter changed). */
export function keepShown(selection: Selection, rows: readonly string[]): Selection {
  const shown = new Set(rows);
  if ([...selection.ids].every((id) => shown.has(id))) return selection;
  return { ids: new Set([...selection.ids].filter((id) => shown.has(id))), anchor: selection.anchor && shown.has(selection.anchor) ? selection.anchor : null };
}

type Decision = 'confirm' | 'dismiss';

const kStatusOf: Record<Decision, Event['reviewStatus']> = { confirm: 'confirmed', dismiss: 'dismissed' };

/**
 * What a decision on the selected events would do: the events it changes,
 * with the status each had when shown (the precondition each request
 * names), how many of them reverse an earlier decision (which is asked
 * about), and how many already have that decision (left alone).
 */
export interface BulkPlan {
  changes: { event: Event; seen: Event['reviewStatus'] }[];
  reversals: number;
  unchanged: number;
}

export function planBulk(events: readonly Event[], selection: Selection, decision: Decision): BulkPlan {
  const chosen = events.filter((event) => selection.ids.has(event.id));
  const changes = chosen.filter((event) => event.reviewStatus !== kStatusOf[decision]).map((event) => ({ event, seen: event.reviewStatus }));
  return {
    changes,
    reversals: changes.filter((change) => change.seen !== 'pending').length,
    unchanged: chosen.length - changes.length,
  };
}
