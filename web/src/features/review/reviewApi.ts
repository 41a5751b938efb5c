// A review as the console sends it: always with the status the operator saw
// as its precondition (If-Match), so a decision never overrides one that
// another operator made meanwhile. Single decisions, decisions on many
// events and undoing one all go through here.
import { apiPost, messageOf, refusedPrecondition, type Answer } from '../../api/client';
import type { Event } from '../../api/types';

export type Decision = 'confirm' | 'dismiss';

/** The status a decision leaves. */
export const kDecisionStatus: Record<Decision, Event['reviewStatus']> = { confirm: 'confirmed', dismiss: 'dismissed' };

/** The decision that leaves a status, for undoing; none leads back to "pending". */
export function decisionFor(status: Event['reviewStatus']): Decision | null {
  if (status === 'confirmed') return 'confirm';
  if (status === 'dismissed') return 'dismiss';
  return null;
}

/** The entity tag of an event's review, as the server names it. */
export const reviewTag = (status: string) => `"${status}"`;

export type ReviewOutcome =
  | { kind: 'done'; answer: Answer<'/events/{id}/review', 'post'> }
  /** Another operator changed the event since it was shown: nothing was applied; `now` is the event as it is. */
  | { kind: 'changed'; now: Event }
  | { kind: 'failed'; message: string };

/** Sends one decision made on the status `seen`; never throws. */
export async function sendReview(eventId: string, decision: Decision, seen: string): Promise<ReviewOutcome> {
  try {
    const answer = await apiPost('/events/{id}/review', { decision }, { path: { id: eventId }, ifMatch: reviewTag(seen) });
    return { kind: 'done', answer };
  } catch (error) {
    const refused = refusedPrecondition(error, '/events/{id}/review');
    if (refused) return { kind: 'changed', now: refused.answer.event };
    return { kind: 'failed', message: messageOf(error) };
  }
}

/** One decision the operator may undo: the event, the status before and the status it left. */
export interface Decided {
  eventId: string;
  title: string;
  occurredAt: string;
  before: Event['reviewStatus'];
  after: Event['reviewStatus'];
}

/** Whether the review route can bring a decided event back: only to an earlier decision, never to "pending". */
export function canUndo(entry: Decided): boolean {
  return decisionFor(entry.before) !== null && entry.before !== entry.after;
}
