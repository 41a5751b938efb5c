import { useEffect, useId, useRef, useState } from 'react';
import { kDemoYears, reportDateProblem } from '../../lib/demoTime';

/** How long typing may pause before a typed date is applied. */
const kApplyPauseMs = 900;

/**
 * A date input that applies a typed date whole: on leaving the field, on
 * Enter, or after a short pause in typing, never key by key. Redrawing the
 * field on every key resets the browser's segment buffer (month "11" becomes
 * "01", year "2025" becomes "0025"), so the typed text stays the field's own
 * until it is applied. A date the demo cannot hold is marked, not asked for.
 */
export default function DateField({ label, value, onApply, testId }: { label: string; value: string; onApply: (date: string) => void; testId?: string }) {
  const [typed, setTyped] = useState({ text: value, problem: null as string | null, forValue: value });
  // A date applied from elsewhere (the hash, Back) replaces what was typed.
  let shown = typed;
  if (typed.forValue !== value) {
    shown = { text: value, problem: null, forValue: value };
    setTyped(shown);
  }
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const errorId = useId();
  useEffect(() => () => clearTimeout(timer.current), []);

  function apply(text: string) {
    clearTimeout(timer.current);
    if (text === value) {
      setTyped({ text, problem: null, forValue: value });
      return;
    }
    const problem = reportDateProblem(text);
    setTyped({ text, problem, forValue: value });
    if (!problem) onApply(text);
  }

  return (
    <label>
      {label}
      <input
        type="date"
        value={shown.text}
        min={`${kDemoYears.first}-01-01`}
        max={`${kDemoYears.last}-12-31`}
        aria-invalid={shown.problem ? 'true' : undefined}
        aria-describedby={shown.problem ? errorId : undefined}
        data-testid={testId}
        onChange={(e) => {
          const text = e.target.value;
          setTyped({ text, problem: null, forValue: value });
          clearTimeout(timer.current);
          // A date picked from the calendar or typed to its end is applied after a short pause.
          if (text) timer.current = setTimeout(() => apply(text), kApplyPauseMs);
        }}
        onBlur={(e) => apply(e.currentTarget.value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter') apply(e.currentTarget.value);
        }}
      />
      {shown.problem && (
        <span className="field-error" id={errorId} role="alert" data-testid={testId ? `${testId}-error` : undefined}>
          {shown.problem}
        </span>
      )}
    </label>
  );
}
