import { describe, expect, it } from 'vitest';
import { holdsNaN, parseNumber } from './numbers';

describe('typed numbers', () => {
  it.each([
    ['1.5', 1.5],
    ['1,5', 1.5],
    [' 700 ', 700],
    ['-3', -3],
    ['', Number.NaN],
    ['abc', Number.NaN],
    ['1,5,0', Number.NaN],
  ])('%j reads as %d', (text, value) => {
    expect(parseNumber(text)).toBe(value);
  });

  it.each([
    [{ a: 1, b: 'x', c: null }, false],
    [{ a: 1, b: Number.NaN }, true],
    [{ conditions: { schedule: { days: [1, Number.NaN] } } }, true],
    [[{ confidence: 0.9 }, { confidence: Number.NaN }], true],
    [{ point: { x: 0.5, y: 0.5 }, durationMs: 1000 }, false],
  ])('%o holds NaN: %s', (value, expected) => {
    expect(holdsNaN(value)).toBe(expected);
  });
});
