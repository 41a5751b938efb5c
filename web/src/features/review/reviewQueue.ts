// The review queue the header shows on every screen: how many events wait
// for the operator. The server has no push, so it is read again every few
// seconds while the page is visible (and not while it is hidden).
import { createContext, useContext } from 'react';
import { apiGet } from '../../api/client';
import { useLoad } from '../../api/useLoad';
import { pendingCount } from './eventFeed';

/** How often the review queue and the dashboard read the server again. */
export const kQueuePollMs = 3_000;

export interface ReviewQueue {
  /** Events waiting for review on all sites; null until the first answer. */
  pending: number | null;
  /** Reads the queue again now (after a review made on this page). */
  refresh: () => void;
}

export function useReviewQueue(): ReviewQueue {
  const queue = useLoad(() => apiGet('/bootstrap'), 'queue', { pollMs: kQueuePollMs });
  return { pending: queue.data ? pendingCount(queue.data.events ?? []) : null, refresh: queue.refresh };
}

export const ReviewQueueContext = createContext<ReviewQueue>({ pending: null, refresh: () => undefined });

export function useReviewQueueContext(): ReviewQueue {
  return useContext(ReviewQueueContext);
}
