import { useCallback, useLayoutEffect, useState } from 'react';

const kFocusable = 'a[href], button, input, select, textarea, [tabindex]';

/** Focuses an element; a message that cannot take focus by itself is made able to (tabIndex -1). */
export function focusElement(element: HTMLElement | null): boolean {
  if (!element) return false;
  if (!element.matches(kFocusable)) element.tabIndex = -1;
  element.focus();
  return document.activeElement === element;
}

/**
 * Gives a function that moves focus, once the screen has been drawn again,
 * to the element with a `data-testid`: the result of an action, or the
 * control that takes the place of one that went away. So focus never drops
 * to the page when the button pressed is disabled or removed, and a screen
 * reader reads where it landed. Ask in the same update as the change that
 * draws the target.
 */
export function useFocusRequest(): (testId: string) => void {
  const [wanted, setWanted] = useState<{ testId: string } | null>(null);
  // Before the browser paints or runs anything else: the page never rests with focus on its body.
  useLayoutEffect(() => {
    if (!wanted) return;
    focusElement(document.querySelector<HTMLElement>(`[data-testid="${CSS.escape(wanted.testId)}"]`));
  }, [wanted]);
  return useCallback((testId: string) => setWanted({ testId }), []);
}
