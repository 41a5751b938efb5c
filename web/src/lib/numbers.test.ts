import { describe, expect, it } from 'vitest';
import { holdsNaN, numberProblem, parseNumber, readNumber } from './numbers';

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

describe('number field rules', () => {
  const sensitivity = { min: 1, max: 100, integer: true };
  it.each([
    ['60', sensitivity, null, 60],
    ['6,5', sensitivity, 'Здесь нужно целое число, без дробной части.', Number.NaN],
    ['6.0', sensitivity, null, 6],
    ['0', sensitivity, 'Допустимо от 1 до 100.', Number.NaN],
    ['', sensitivity, 'Введите число.', Number.NaN],
    ['шесть', sensitivity, 'Здесь нужно число.', Number.NaN],
    ['0,65', { min: 0.1, max: 1 }, null, 0.65],
    ['1,5', { min: 0.1, max: 1 }, 'Допустимо от 0,1 до 1.', Number.NaN],
    ['-1', { min: 0 }, 'Не меньше 0.', Number.NaN],
    ['1e3', {}, null, 1000],
  ])('%j with %o: %s', (text, rule, problem, value) => {
    expect(numberProblem(text, rule)).toBe(problem);
    expect(readNumber(text, rule)).toBe(value);
  });
});
