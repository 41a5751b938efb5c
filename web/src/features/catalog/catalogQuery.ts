// The catalog screen's filter: read from and written to the hash, turned into
// the query of the catalog route and of its CSV export, and paged.
import type { RouteQuery } from '../../api/client';
import { parameterLimits, valueRange } from '../../lib/limits';

export type OnvifFilter = '' | 'yes' | 'no' | 'unknown';

/** What the operator filters the reference catalog by. */
export interface CatalogFilter {
  q: string;
  brand: string;
  deviceType: string;
  onvif: OnvifFilter;
  codec: string;
  offset: number;
  limit: number;
}

/** Page sizes offered; the server accepts the range of its limit parameter. */
export const kPageSizes = [20, 50, 100] as const;
export const kDefaultPageSize = 20;
const kOffsets = valueRange(parameterLimits.CatalogOffset);
const kPageSizeRange = valueRange(parameterLimits.CatalogLimit);

const onvifValues: readonly OnvifFilter[] = ['', 'yes', 'no', 'unknown'];

function wholeNumber(text: string | null, fallback: number, low: number, high: number): number {
  if (text === null || !/^\d+$/.test(text)) return fallback;
  const value = Number(text);
  return value >= low && value <= high ? value : fallback;
}

/** The filter written in the hash's parameters; anything unreadable takes its default. */
export function filterFromParams(params: URLSearchParams): CatalogFilter {
  const onvif = params.get('onvif') ?? '';
  return {
    q: params.get('q') ?? '',
    brand: params.get('brand') ?? '',
    deviceType: params.get('deviceType') ?? '',
    onvif: (onvifValues as readonly string[]).includes(onvif) ? (onvif as OnvifFilter) : '',
    codec: params.get('codec') ?? '',
    offset: wholeNumber(params.get('offset'), 0, kOffsets.min, kOffsets.max),
    limit: wholeNumber(params.get('limit'), kDefaultPageSize, kPageSizeRange.min, kPageSizeRange.max),
  };
}

/** The hash parameters of a filter; defaults are left out. */
export function filterToParams(filter: CatalogFilter): Record<string, string | undefined> {
  return {
    q: filter.q || undefined,
    brand: filter.brand || undefined,
    deviceType: filter.deviceType || undefined,
    onvif: filter.onvif || undefined,
    codec: filter.codec || undefined,
    offset: filter.offset > 0 ? String(filter.offset) : undefined,
    limit: filter.limit !== kDefaultPageSize ? String(filter.limit) : undefined,
  };
}

/** The selection part of the query, shared by the page and the export. */
function selection(filter: CatalogFilter): RouteQuery<'/device-catalog/export'> {
  return {
    q: filter.q.trim() || undefined,
    brand: filter.brand || undefined,
    deviceType: filter.deviceType || undefined,
    onvif: filter.onvif || undefined,
    codec: filter.codec || undefined,
  };
}

/** The query of the catalog route for one page. */
export function catalogQuery(filter: CatalogFilter): RouteQuery<'/device-catalog'> {
  return { ...selection(filter), offset: filter.offset > 0 ? filter.offset : undefined, limit: filter.limit };
}

/** The query of the CSV export: every match of the same selection, no paging. */
export function exportQuery(filter: CatalogFilter): RouteQuery<'/device-catalog/export'> {
  return selection(filter);
}

/**
 * The offset of the page to show for an offset asked for in the hash: the
 * start of the page it falls in, and never past the last page of the matches.
 */
export function clampOffset(totalMatches: number, offset: number, limit: number): number {
  const lastPage = Math.max(0, Math.ceil(totalMatches / limit) - 1);
  return Math.min(Math.floor(offset / limit), lastPage) * limit;
}

/**
 * The filter after the operator changed part of it. A change of what is
 * selected, or of the page size, starts again at the first page.
 */
export function changeFilter(filter: CatalogFilter, change: Partial<CatalogFilter>): CatalogFilter {
  const next = { ...filter, ...change };
  if (!('offset' in change)) next.offset = 0;
  return next;
}

/** Where a page stands among the matches, for the pager. */
export interface PageInfo {
  /** 1-based number of the first and last model shown; 0 and 0 when none. */
  from: number;
  to: number;
  page: number;
  pages: number;
  previousOffset: number | null;
  nextOffset: number | null;
}

export function pageInfo(totalMatches: number, offset: number, limit: number, shown: number): PageInfo {
  const pages = Math.max(1, Math.ceil(totalMatches / limit));
  return {
    from: shown > 0 ? offset + 1 : 0,
    to: offset + shown,
    page: Math.min(pages, Math.floor(offset / limit) + 1),
    pages,
    previousOffset: offset > 0 ? Math.max(0, offset - limit) : null,
    nextOffset: offset + limit < totalMatches ? offset + limit : null,
  };
}
