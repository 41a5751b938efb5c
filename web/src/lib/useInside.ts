import { useCallback, useState, type FocusEvent } from 'react';

/** The handlers to put on a region, and whether the operator is in it. */
export interface Inside {
  inside: boolean;
  handlers: {
    onPointerEnter: () => void;
    onPointerLeave: () => void;
    onFocus: () => void;
    onBlur: (e: FocusEvent<HTMLElement>) => void;
  };
}

/**
 * Tells whether the operator is in a region: the pointer over it, or the
 * focus in it. Focus that leaves only for a moment (a button replaced by
 * another that takes the focus) is still inside: the check waits a frame.
 */
export function useInside(): Inside {
  const [pointer, setPointer] = useState(false);
  const [focus, setFocus] = useState(false);
  const onBlur = useCallback((e: FocusEvent<HTMLElement>) => {
    const element = e.currentTarget;
    if (e.relatedTarget instanceof Node && element.contains(e.relatedTarget)) return;
    requestAnimationFrame(() => setFocus(element.contains(document.activeElement)));
  }, []);
  return {
    inside: pointer || focus,
    handlers: {
      onPointerEnter: useCallback(() => setPointer(true), []),
      onPointerLeave: useCallback(() => setPointer(false), []),
      onFocus: useCallback(() => setFocus(true), []),
      onBlur,
    },
  };
}
