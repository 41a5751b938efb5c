import { describe, expect, it } from 'vitest';
import { axisTicks, niceCeiling } from './chartScale';

describe('niceCeiling', () => {
  it.each([
    [0, 1],
    [1, 1],
    [3, 5],
    [10, 10],
    [11, 20],
    [57, 100],
    [634, 1000],
    [150, 200],
  ])('%d → %d', (value, ceiling) => expect(niceCeiling(value)).toBe(ceiling));
});

describe('axisTicks', () => {
  it.each([
    [57, [0, 25, 50, 75, 100]],
    [3, [0, 5]],
    [0, [0, 1]],
    [18, [0, 5, 10, 15, 20]],
    [2, [0, 1, 2]],
  ])('%d', (max, ticks) => expect(axisTicks(max)).toEqual(ticks));
});
