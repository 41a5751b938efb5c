// The review queue the header shows on every screen: how many events wait
// for the operator, on every site. The server has no push, so the shared
// dashboard answer is read again every few seconds while the page is
// visible (and not while it is hidden); the dashboard reads the same answer.
import { useShared } from '../../api/sharedResource';
import { bootstrapResource } from '../../lib/resources';
import { pendingCount } from './eventFeed';

/** Events waiting for review on all sites; null until the first answer. */
export function usePendingCount(): number | null {
  const view = useShared(bootstrapResource, { poll: true });
  return view.data ? pendingCount(view.data.events ?? []) : null;
}

/** The event the queue listens to for a request to take the focus. */
export const kQueueFocusEvent = 'lumakor:queue-focus';
let focusWanted = false;

/**
 * The header's count leads into the queue: the queue, once drawn, puts the
 * focus on the first event that waits, so the keyboard starts working there.
 */
export function requestQueueFocus(): void {
  focusWanted = true;
  window.dispatchEvent(new Event(kQueueFocusEvent));
}

/** Whether the focus was asked for since; asking clears it. */
export function takeQueueFocusRequest(): boolean {
  const wanted = focusWanted;
  focusWanted = false;
  return wanted;
}
