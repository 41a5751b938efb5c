import { useEffect } from 'react';
import { useInside } from '../../lib/useInside';

/** How long a decision can be undone from its notice. */
export const kUndoMs = 10_000;

/**
 * The notice after a decision: what was decided and, while the review
 * route can bring the earlier decision back, "Отменить". It lies over the
 * bottom of the window, so nothing on the page moves when it comes or goes,
 * and it waits while the pointer or the focus is on it, so that it never
 * vanishes under the operator's hand (it is closed by hand then).
 */
export default function UndoNotice({
  text,
  canUndo,
  busy,
  onUndo,
  onClose,
}: {
  text: string;
  canUndo: boolean;
  busy: boolean;
  onUndo: () => void;
  onClose: () => void;
}) {
  const { inside, handlers } = useInside();
  useEffect(() => {
    if (inside || busy) return;
    const timer = setTimeout(onClose, kUndoMs);
    return () => clearTimeout(timer);
  }, [inside, busy, text, onClose]);
  return (
    <div className="undo-notice" data-testid="undo-notice" {...handlers}>
      <span data-testid="undo-text">{text}</span>
      {canUndo && (
        <button type="button" className="secondary small" data-testid="undo" aria-disabled={busy ? 'true' : undefined} onClick={() => !busy && onUndo()}>
          Отменить <span className="muted">(u)</span>
        </button>
      )}
      <button type="button" className="link small" aria-label="Закрыть уведомление" onClick={onClose}>
        ✕
      </button>
    </div>
  );
}
