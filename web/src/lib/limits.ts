// The server's limits in the shapes the forms use. The numbers come from
// src/api/limits.ts, which `npm run gen:api` generates from docs/openapi.yaml,
// so that the console never copies one by hand.

export { parameterLimits, schemaLimits } from '../api/limits';

/** An inclusive range: of a number, of a text's length in Unicode characters, or of a list's size. */
export interface Range {
  min: number;
  max: number;
}

/** The length range of a text property; a missing minLength means it may be empty. */
export function lengthRange(p: { readonly minLength?: number; readonly maxLength: number }): Range {
  return { min: p.minLength ?? 0, max: p.maxLength };
}

/** The range of a number property. */
export function valueRange(p: { readonly minimum: number; readonly maximum: number }): Range {
  return { min: p.minimum, max: p.maximum };
}

/** The size range of a list property; a missing minItems means it may be empty. */
export function countRange(p: { readonly minItems?: number; readonly maxItems: number }): Range {
  return { min: p.minItems ?? 0, max: p.maxItems };
}

/** A range as the server's and the console's texts write it: "2–100". */
export function span(r: Range): string {
  return `${r.min}\u2013${r.max}`;
}
