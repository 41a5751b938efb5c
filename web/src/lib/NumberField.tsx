import { useEffect, useId, useState } from 'react';
import { numberProblem, readNumber, type NumberRule } from './numbers';
import './forms.css';

/** What a number field needs: its label, value, range and where to report a change. */
export interface NumberFieldProps extends NumberRule {
  label: string;
  value: number;
  step?: number;
  /** Marked by a refusal of the server that concerns this field. */
  invalid?: boolean;
  testId?: string;
  onChange: (value: number) => void;
}

/**
 * A labelled number input that keeps what the operator types, a decimal comma
 * or a half-typed value included, and reports the number it reads. While the
 * text is no acceptable number (a fraction in a whole-number field, a value
 * out of range) it reports NaN, which no form sends, and the field is marked
 * and says what is wrong.
 */
export default function NumberField({ label, value, min, max, integer, step, invalid, testId, onChange }: NumberFieldProps) {
  const rule: NumberRule = { min, max, integer };
  const [text, setText] = useState(formatValue(value));
  const problemId = useId();
  // A value changed from outside (a reload, a template) replaces the typed text.
  useEffect(() => {
    setText((typed) => (sameNumber(readNumber(typed, { min, max, integer }), value) ? typed : formatValue(value)));
  }, [value, min, max, integer]);
  const problem = numberProblem(text, rule);
  return (
    <label className="number-field">
      {label}
      <input
        inputMode={integer && (min ?? 0) >= 0 ? 'numeric' : 'decimal'}
        value={text}
        data-testid={testId}
        aria-invalid={invalid || problem !== null ? 'true' : undefined}
        aria-describedby={problem !== null ? problemId : undefined}
        title={min !== undefined && max !== undefined ? `от ${min} до ${max}${step ? `, шаг ${step}` : ''}` : undefined}
        onChange={(e) => {
          setText(e.target.value);
          onChange(readNumber(e.target.value, rule));
        }}
      />
      {problem !== null && (
        <span className="field-problem" id={problemId} data-testid={testId ? `${testId}-problem` : undefined}>
          {problem}
        </span>
      )}
    </label>
  );
}

function formatValue(value: number): string {
  return Number.isFinite(value) ? String(value) : '';
}

function sameNumber(a: number, b: number): boolean {
  return a === b || (Number.isNaN(a) && Number.isNaN(b));
}
