// After a refusal, focus goes to the first field that has to change, so that a
// keyboard or screen-reader user lands on it instead of searching the form.

import { useEffect, type RefObject } from 'react';

const kFields = 'input, select, textarea';

/** The first field inside root that says, in its own words, what is wrong with it. */
export function firstFieldProblem(root: ParentNode | null): HTMLElement | null {
  const problem = root?.querySelector('.field-problem');
  return problem?.closest('label')?.querySelector<HTMLElement>(kFields) ?? null;
}

/**
 * Focuses the first marked field inside root, or else the first refusal
 * message (made focusable for the purpose); false when there is neither.
 */
export function focusFirstInvalid(root: ParentNode | null): boolean {
  const target =
    firstFieldProblem(root) ??
    root?.querySelector<HTMLElement>(`:is(${kFields})[aria-invalid="true"]`) ??
    root?.querySelector<HTMLElement>('.field-error[role="alert"], .banner-error[role="alert"]');
  if (!target) return false;
  if (!target.matches(kFields)) target.tabIndex = -1;
  target.focus();
  return true;
}


/**
 * Moves focus to the first marked field (or the refusal message) each time a
 * new refusal has been drawn: `refusal` is the refusal's value, a new one for
 * every refusal.
 */
export function useFocusOnRefusal(root: RefObject<HTMLElement | null>, refusal: unknown): void {
  useEffect(() => {
    if (refusal !== null && refusal !== undefined) focusFirstInvalid(root.current);
  }, [root, refusal]);
}
