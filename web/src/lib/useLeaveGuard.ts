import { useEffect, useRef } from 'react';
import { addLeaveGuard } from './leaveGuard';

/**
 * Keeps the screen's question registered while it is mounted: every way out
 * of the screen asks it while `question` is not null.
 */
export function useLeaveGuard(question: string | null): void {
  const current = useRef(question);
  current.current = question;
  useEffect(() => addLeaveGuard(() => current.current), []);
}
