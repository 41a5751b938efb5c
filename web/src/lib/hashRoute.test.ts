import { describe, expect, it } from 'vitest';
import { formatHash, matchPath, parseHash } from './hashRoute';

describe('parseHash', () => {
  it.each([
    ['', '/', ''],
    ['#', '/', ''],
    ['#/', '/', ''],
    ['#/catalog?q=dome&page=2', '/catalog', 'q=dome&page=2'],
    ['#audit', '/audit', ''],
  ])('%s', (hash, path, query) => {
    const location = parseHash(hash);
    expect(location.path).toBe(path);
    expect(location.params.toString()).toBe(query);
  });
});

describe('formatHash', () => {
  it('leaves out empty parameters and encodes the rest', () => {
    expect(formatHash('/catalog', { q: 'купол 4k', brand: '', page: undefined })).toBe('#/catalog?q=%D0%BA%D1%83%D0%BF%D0%BE%D0%BB+4k');
    expect(formatHash('/')).toBe('#/');
  });
});

describe('matchPath', () => {
  it.each([
    ['/', '/', {}],
    ['/cameras/:id', '/cameras/cam%2F1', { id: 'cam/1' }],
    ['/cameras/:id', '/cameras', null],
    ['/traffic', '/attendance', null],
    ['/cameras/:id', '/cameras/%E0', null],
  ])('%s against %s', (pattern, path, expected) => {
    expect(matchPath(pattern, path)).toEqual(expected);
  });
});
