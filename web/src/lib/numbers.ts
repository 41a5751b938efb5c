// Numbers typed by the operator. A field that reads as no number must not
// reach the server: JSON writes NaN as null, which the server reads as an
// empty field, that is 0, and 0 is a valid value of several settings.

/** The message shown when a form is sent with a field that holds no number. */
export const kNotANumber = 'Исправьте отмеченные поля: в них не число, не целое число или число вне допустимого диапазона.';

/** parseNumber reads a number typed by an operator, who may write a decimal comma; NaN when it reads none. */
export function parseNumber(text: string): number {
  const trimmed = text.trim().replace(',', '.');
  if (trimmed === '') return Number.NaN;
  return Number(trimmed);
}

/** holdsNaN tells whether a value, or anything inside it, is a number that is not one. */
export function holdsNaN(value: unknown): boolean {
  if (typeof value === 'number') return Number.isNaN(value);
  if (Array.isArray(value)) return value.some(holdsNaN);
  if (value !== null && typeof value === 'object') return Object.values(value).some(holdsNaN);
  return false;
}

/** What a number field accepts: an inclusive range, and whether only whole numbers. */
export interface NumberRule {
  min?: number;
  max?: number;
  integer?: boolean;
}

/**
 * numberProblem tells what is wrong with the text of a number field, in words
 * for the operator, or null when it reads as an acceptable number. A whole-number
 * field refuses a fraction ("6,5") here, so that it never reaches the server.
 */
export function numberProblem(text: string, rule: NumberRule = {}): string | null {
  if (text.trim() === '') return 'Введите число.';
  const value = parseNumber(text);
  if (!Number.isFinite(value)) return 'Здесь нужно число.';
  if (rule.integer && !Number.isInteger(value)) return 'Здесь нужно целое число, без дробной части.';
  const below = rule.min !== undefined && value < rule.min;
  const above = rule.max !== undefined && value > rule.max;
  if (below || above) {
    const range = new Intl.NumberFormat('ru-RU', { maximumFractionDigits: 4, useGrouping: false });
    if (rule.min !== undefined && rule.max !== undefined) {
      return `Допустимо от ${range.format(rule.min)} до ${range.format(rule.max)}.`;
    }
    return below ? `Не меньше ${range.format(rule.min!)}.` : `Не больше ${range.format(rule.max!)}.`;
  }
  return null;
}

/** readNumber is the value a number field reports: the number it reads, or NaN while it has a problem. */
export function readNumber(text: string, rule: NumberRule = {}): number {
  return numberProblem(text, rule) === null ? parseNumber(text) : Number.NaN;
}
