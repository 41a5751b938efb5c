import { describe, expect, it } from 'vitest';
import { apiUrl } from '../../api/client';
import { catalogQuery, changeFilter, clampOffset, exportQuery, filterFromParams, filterToParams, kDefaultPageSize, kPageSizes, pageInfo } from './catalogQuery';
import { parameterLimits } from '../../lib/limits';

describe('filterFromParams', () => {
  it('reads a full filter', () => {
    expect(filterFromParams(new URLSearchParams('q=dome&brand=AXIS&deviceType=Camera&onvif=yes&codec=H.264&offset=40&limit=50'))).toEqual({
      q: 'dome', brand: 'AXIS', deviceType: 'Camera', onvif: 'yes', codec: 'H.264', offset: 40, limit: 50,
    });
  });
  it.each([
    ['onvif=YES&offset=-1&limit=0', '', 0, 20],
    ['offset=1000001&limit=101', '', 0, 20],
    ['offset=abc&limit=7&onvif=unknown', 'unknown', 0, 7],
  ])('falls back to defaults for %s', (query, onvif, offset, limit) => {
    const filter = filterFromParams(new URLSearchParams(query));
    expect([filter.onvif, filter.offset, filter.limit]).toEqual([onvif, offset, limit]);
  });
});

it('offers only page sizes the server accepts', () => {
  const { minimum, maximum } = parameterLimits.CatalogLimit;
  for (const size of [...kPageSizes, kDefaultPageSize]) expect(size >= minimum && size <= maximum, `page size ${size}`).toBe(true);
});

describe('queries', () => {
  const filter = filterFromParams(new URLSearchParams('q=%20axis%20p%20&codec=h.264&offset=20'));

  it('pages the catalog route and trims the search text', () => {
    expect(apiUrl('/device-catalog', { query: catalogQuery(filter) })).toBe('/api/v1/device-catalog?q=axis+p&codec=h.264&offset=20&limit=20');
  });
  it('exports every match of the same selection', () => {
    expect(apiUrl('/device-catalog/export', { query: exportQuery(filter) })).toBe('/api/v1/device-catalog/export?q=axis+p&codec=h.264');
  });
  it('round-trips through the hash, leaving defaults out', () => {
    expect(filterToParams(filter)).toEqual({ q: ' axis p ', codec: 'h.264', offset: '20', brand: undefined, deviceType: undefined, onvif: undefined, limit: undefined });
  });
});

describe('changeFilter', () => {
  const filter = filterFromParams(new URLSearchParams('brand=AXIS&offset=40'));
  it('starts again at the first page when the selection changes', () => {
    expect(changeFilter(filter, { codec: 'H.265' }).offset).toBe(0);
    expect(changeFilter(filter, { limit: 50 }).offset).toBe(0);
  });
  it('keeps the selection when only the page changes', () => {
    expect(changeFilter(filter, { offset: 60 })).toMatchObject({ brand: 'AXIS', offset: 60 });
  });
});

describe('pageInfo', () => {
  it.each([
    [45, 0, 20, 20, { from: 1, to: 20, page: 1, pages: 3, previousOffset: null, nextOffset: 20 }],
    [45, 40, 20, 5, { from: 41, to: 45, page: 3, pages: 3, previousOffset: 20, nextOffset: null }],
    [0, 0, 20, 0, { from: 0, to: 0, page: 1, pages: 1, previousOffset: null, nextOffset: null }],
    // An offset past the end is answered as the number of matches.
    [45, 45, 20, 0, { from: 0, to: 45, page: 3, pages: 3, previousOffset: 25, nextOffset: null }],
  ])('%i matches from %i by %i', (total, offset, limit, shown, expected) => {
    expect(pageInfo(total, offset, limit, shown)).toEqual(expected);
  });
});

describe('clampOffset', () => {
  it.each([
    [45, 0, 20, 0],
    [45, 25, 20, 20],
    // Past the end: the last page.
    [45, 45, 20, 40],
    [45, 1000, 20, 40],
    [40, 40, 20, 20],
    [0, 60, 20, 0],
  ])('%i matches, offset %i by %i is %i', (total, offset, limit, clamped) => {
    expect(clampOffset(total, offset, limit)).toBe(clamped);
  });
});
