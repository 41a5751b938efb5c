// The registration forms' limits (the server's rules, shown next to each
// field) and where a refusal from the server belongs in the form.

/** Length bounds of a text field, in Unicode characters after trimming. */
export interface TextLimit {
  min: number;
  max: number;
}

export const kPersonLimits = {
  name: { min: 2, max: 100 },
  role: { min: 0, max: 80 },
  department: { min: 1, max: 80 },
} satisfies Record<string, TextLimit>;

export const kCameraLimits = {
  name: { min: 2, max: 100 },
  zone: { min: 1, max: 80 },
  resolution: { min: 0, max: 40 },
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
