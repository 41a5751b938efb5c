import { describe, expect, it } from 'vitest';
import { formatDateTime, formatMinutes, formatNumber, formatTime, formatWhen, isCalendarDate, reportDateProblem } from './demoTime';

describe('formatting in the demo zone', () => {
  it.each([
    ['2026-10-24T14:29:00+10:00', '24.10.2026, 14:29:00', '14:29'],
    // UTC evening is the next morning in the demo zone.
    ['2026-10-23T20:30:00Z', '24.10.2026, 06:30:00', '06:30'],
    ['2026-10-24T07:58:00+03:00', '24.10.2026, 14:58:00', '14:58'],
    ['', '—', '—'],
    ['not a time', 'not a time', 'not a time'],
  ])('%s', (value, dateTime, time) => {
    expect(formatDateTime(value)).toBe(dateTime);
    expect(formatTime(value)).toBe(time);
  });
});

describe('formatMinutes', () => {
  it.each([
    [0, '0 мин'],
    [59, '59 мин'],
    [244, '4 ч 04 мин'],
    [1225, '20 ч 25 мин'],
  ])('%i', (minutes, text) => expect(formatMinutes(minutes)).toBe(text));
});

describe('formatNumber', () => {
  it('groups digits the Russian way', () => {
    expect(formatNumber(1234567).replace(/\s/g, ' ')).toBe('1 234 567');
  });
});

describe('isCalendarDate', () => {
  it.each([
    ['2026-10-24', true],
    ['2024-02-29', true],
    ['2026-02-30', false],
    ['2026-1-24', false],
    ['2026-10-24T00:00', false],
    ['', false],
  ])('%s', (value, valid) => expect(isCalendarDate(value)).toBe(valid));
});

describe('reportDateProblem', () => {
  it.each([
    ['2026-10-24', null],
    ['2000-01-01', null],
    ['2100-12-31', null],
    ['0025-10-24', 'Год 0025 вне демо'],
    ['2101-01-01', 'Год 2101 вне демо'],
    ['1999-12-31', 'Год 1999 вне демо'],
    ['', 'Введите дату полностью'],
    ['2026-02-30', 'Такой даты нет']
  ])('%s', (value, problem) => {
    const found = reportDateProblem(value);
    if (problem === null) expect(found).toBeNull();
    else expect(found).toContain(problem);
  });
});

describe('formatWhen', () => {
  it.each([
    ['2026-03-01', '01.03.2026'],
    ['2026-10-24T14:29:00+10:00', '24.10.2026, 14:29:00'],
    ['', '—'],
  ])('%s', (value, shown) => {
    expect(formatWhen(value)).toBe(shown);
  });
});
