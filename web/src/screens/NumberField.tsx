import { useEffect, useState } from 'react';
import { parseNumber } from '../lib/numbers';

/** What a number field needs: its label, value, range and where to report a change. */
export interface NumberFieldProps {
  label: string;
  value: number;
  min?: number;
  max?: number;
  step?: number;
  invalid?: boolean;
  testId?: string;
  onChange: (value: number) => void;
}

/**
 * A labelled number input that keeps what the operator types, a decimal comma
 * or a half-typed value included, and reports the number it reads (NaN while
 * it reads none, and the field is marked until it does).
 */
export default function NumberField({ label, value, min, max, step, invalid, testId, onChange }: NumberFieldProps) {
  const [text, setText] = useState(formatValue(value));
  // A value changed from outside (a reload, a template) replaces the typed text.
  useEffect(() => {
    setText((typed) => (sameNumber(parseNumber(typed), value) ? typed : formatValue(value)));
  }, [value]);
  return (
    <label>
      {label}
      <input
        inputMode="decimal"
        value={text}
        data-testid={testId}
        aria-invalid={invalid || Number.isNaN(parseNumber(text)) ? 'true' : undefined}
        title={min !== undefined && max !== undefined ? `от ${min} до ${max}${step ? `, шаг ${step}` : ''}` : undefined}
        onChange={(e) => {
          setText(e.target.value);
          onChange(parseNumber(e.target.value));
        }}
      />
    </label>
  );
}

function formatValue(value: number): string {
  return Number.isFinite(value) ? String(value) : '';
}

function sameNumber(a: number, b: number): boolean {
  return a === b || (Number.isNaN(a) && Number.isNaN(b));
}
