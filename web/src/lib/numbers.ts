// Numbers typed by the operator. A field that reads as no number must not
// reach the server: JSON writes NaN as null, which the server reads as an
// empty field, that is 0, and 0 is a valid value of several settings.

/** The message shown when a form is sent with a field that holds no number. */
export const kNotANumber = 'Исправьте поля, в которых не число: они отмечены красным.';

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
