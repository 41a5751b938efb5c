// The dashboard's event filters: by type, site, camera, decision status and
// time window, combined, kept in the address so that a link reproduces the
// view, with the count each choice would leave.
import type { Camera, Event } from '../../api/types';

/** The filters as the address holds them; '' means "any". */
export interface EventFilters {
  type: string;
  siteId: string;
  cameraId: string;
  status: string;
  window: string;
}

/** The filter dimensions, in the order of the toolbar; each is also its query parameter's name. */
export const kFilterKeys = ['type', 'siteId', 'cameraId', 'status', 'window'] as const;
export type FilterKey = (typeof kFilterKeys)[number];

export const kNoFilters: EventFilters = { type: '', siteId: '', cameraId: '', status: '', window: '' };

/** Time windows, counted back from the demo clock. */
export const kWindows = [
  { value: '1h', label: 'Последний час', hours: 1 },
  { value: '3h', label: 'Последние 3 часа', hours: 3 },
  { value: '6h', label: 'Последние 6 часов', hours: 6 },
  { value: '12h', label: 'Последние 12 часов', hours: 12 },
] as const;

/** The values a closed dimension may take; the others (sites, cameras) come from the data. */
const kClosed: Partial<Record<FilterKey, readonly string[]>> = {
  type: ['entry', 'exit', 'face_match', 'line_crossing'],
  status: ['pending', 'confirmed', 'dismissed'],
  window: kWindows.map((w) => w.value),
};

/** What the filters are applied against besides the events: the cameras (a camera's site) and the demo clock. */
export interface FilterContext {
  cameras: readonly Pick<Camera, 'id' | 'siteId'>[];
  /** The demo clock (RFC 3339), the end of every time window. */
  asOf: string;
}

/**
 * Reads the filters from the address. A value of a closed list that the
 * console does not know is not applied; it is returned in `unknown`, so the
 * screen can say which part of the link was not understood.
 */
export function parseFilters(query: URLSearchParams): { filters: EventFilters; unknown: string[] } {
  const filters = { ...kNoFilters };
  const unknown: string[] = [];
  for (const key of kFilterKeys) {
    const value = (query.get(key) ?? '').trim();
    const allowed = kClosed[key];
    if (value !== '' && allowed && !allowed.includes(value)) {
      unknown.push(value);
      continue;
    }
    filters[key] = value;
  }
  return { filters, unknown };
}

/** The address parameters of filters (and of the other parameters to keep). */
export function filterParams(filters: EventFilters): Record<string, string> {
  return Object.fromEntries(kFilterKeys.filter((key) => filters[key] !== '').map((key) => [key, filters[key]]));
}

/** Whether any filter is set. */
export function anyFilter(filters: EventFilters): boolean {
  return kFilterKeys.some((key) => filters[key] !== '');
}

/** Changes one filter; a camera of another site is let go when the site changes. */
export function withFilter(filters: EventFilters, key: FilterKey, value: string, context: FilterContext): EventFilters {
  const next = { ...filters, [key]: value };
  if (key === 'siteId' && value !== '' && next.cameraId !== '') {
    const camera = context.cameras.find((c) => c.id === next.cameraId);
    if (camera && camera.siteId !== value) next.cameraId = '';
  }
  return next;
}

function instant(value: string): number {
  const time = Date.parse(value);
  return Number.isNaN(time) ? Number.NaN : time;
}

/**
 * Whether an event passes one dimension's filter. On a site, an event counts
 * only when its camera belongs to that site, as the server's site view has it.
 */
function passes(event: Event, key: FilterKey, value: string, context: FilterContext): boolean {
  if (value === '') return true;
  switch (key) {
    case 'type':
      return event.type === value;
    case 'status':
      return event.reviewStatus === value;
    case 'cameraId':
      return event.cameraId === value;
    case 'siteId':
      return event.siteId === value && context.cameras.some((c) => c.id === event.cameraId && c.siteId === value);
    case 'window': {
      const hours = kWindows.find((w) => w.value === value)?.hours;
      const end = instant(context.asOf);
      const at = instant(event.occurredAt);
      if (hours === undefined || Number.isNaN(end) || Number.isNaN(at)) return false;
      return at <= end && at > end - hours * 3_600_000;
    }
  }
}

/** The events that pass every filter, in the order given. */
export function applyFilters(events: readonly Event[], filters: EventFilters, context: FilterContext): Event[] {
  return events.filter((event) => kFilterKeys.every((key) => passes(event, key, filters[key], context)));
}

/**
 * How many events each choice of one dimension would leave, the other
 * filters staying as they are: the count shown beside each choice. The
 * empty value counts the dimension left open.
 */
export function choiceCounts(
  events: readonly Event[],
  filters: EventFilters,
  key: FilterKey,
  choices: readonly string[],
  context: FilterContext,
): Map<string, number> {
  const others = events.filter((event) => kFilterKeys.every((other) => other === key || passes(event, other, filters[other], context)));
  const counts = new Map<string, number>([['', others.length]]);
  for (const choice of choices) {
    if (choice !== '') counts.set(choice, others.filter((event) => passes(event, key, choice, context)).length);
  }
  return counts;
}
