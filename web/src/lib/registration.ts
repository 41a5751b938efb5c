// The registration forms' limits (the server's rules, shown next to each
// field) and where a refusal from the server belongs in the form.

import { lengthRange, schemaLimits, type Range } from './limits';

/** Length bounds of a text field, in Unicode characters after trimming. */
export type TextLimit = Range;

const person = schemaLimits.PersonRequest;
export const kPersonLimits = {
  name: lengthRange(person.name),
  role: lengthRange(person.role),
  department: lengthRange(person.department),
} satisfies Record<string, TextLimit>;

const camera = schemaLimits.CameraRequest;
export const kCameraLimits = {
  name: lengthRange(camera.name),
  zone: lengthRange(camera.zone),
  resolution: lengthRange(camera.resolution),
} satisfies Record<string, TextLimit>;

/** What the server stores when a camera is registered without a resolution. */
export const kUnsetResolution = 'Не настроено';

/** Number of Unicode characters (code points), as the server counts them. */
export function codePointCount(text: string): number {
  return [...text].length;
}

// C0 and C1 control characters, which the server refuses in any text field.
// eslint-disable-next-line no-control-regex -- matching them is the point
const controlCharacter = /[\u0000-\u001f\u007f-\u009f]/;

/** Whether a value meets the server's text rule once trimmed. */
export function meetsLimit(value: string, limit: TextLimit): boolean {
  const trimmed = value.trim();
  const length = codePointCount(trimmed);
  return length >= limit.min && length <= limit.max && !controlCharacter.test(trimmed);
}

/** "от 2 до 100 символов", "до 80 символов, можно пусто". */
export function describeLimit(limit: TextLimit): string {
  return limit.min === 0 ? `до ${limit.max} символов, можно оставить пустым` : `от ${limit.min} до ${limit.max} символов`;
}

/**
 * The field that a refusal concerns: for a text-rule refusal, the first field
 * in the server's checking order that breaks its limit; for an unknown site,
 * the site field. Null when the refusal concerns the whole form.
 */
export function fieldOfRefusal(
  code: string,
  values: Record<string, string>,
  limits: Record<string, TextLimit>,
): string | null {
  if (code === 'site_not_found') return 'siteId';
  if (code !== 'invalid_person' && code !== 'invalid_camera') return null;
  for (const [field, limit] of Object.entries(limits)) {
    if (!meetsLimit(values[field] ?? '', limit)) return field;
  }
  return null;
}
