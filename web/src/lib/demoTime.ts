// Times and numbers as the operator reads them: Russian formats in the demo
// zone, whatever zone the browser is in.

import { schemaLimits } from './limits';

/** The demo's time zone: every time on screen is shown in it. */
export const kDemoTimeZone = 'Asia/Vladivostok';
/** The demo day that the reports default to. */
export const kDemoDay = '2026-10-24';

const dateTimeFormat = new Intl.DateTimeFormat('ru-RU', {
  timeZone: kDemoTimeZone,
  day: '2-digit',
  month: '2-digit',
  year: 'numeric',
  hour: '2-digit',
  minute: '2-digit',
  second: '2-digit',
});
const timeFormat = new Intl.DateTimeFormat('ru-RU', { timeZone: kDemoTimeZone, hour: '2-digit', minute: '2-digit' });
const numberFormat = new Intl.NumberFormat('ru-RU');

function parsed(value: string): Date | null {
  if (!value) return null;
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? null : date;
}

/** "24.10.2026, 14:29:00" in the demo zone; the text unchanged when it is no time; "—" when empty. */
export function formatDateTime(value: string | undefined): string {
  if (!value) return '—';
  const date = parsed(value);
  return date ? dateTimeFormat.format(date) : value;
}

const dayFormat = new Intl.DateTimeFormat('ru-RU', { timeZone: 'UTC', day: '2-digit', month: '2-digit', year: 'numeric' });

/**
 * A date or a date-time from the server in the console's format: a calendar
 * day (YYYY-MM-DD) as "24.10.2026", a time as formatDateTime does.
 */
export function formatWhen(value: string | undefined): string {
  if (!value) return '—';
  if (/^\d{4}-\d{2}-\d{2}$/.test(value)) {
    const day = parsed(`${value}T00:00:00Z`);
    return day ? dayFormat.format(day) : value;
  }
  return formatDateTime(value);
}

/** "14:29" in the demo zone; the text unchanged when it is no time; "—" when empty. */
export function formatTime(value: string | undefined): string {
  if (!value) return '—';
  const date = parsed(value);
  return date ? timeFormat.format(date) : value;
}

/** A whole number with Russian digit grouping. */
export function formatNumber(value: number): string {
  return numberFormat.format(value);
}

/** Minutes as "4 ч 04 мин", or "0 мин". */
export function formatMinutes(total: number): string {
  const hours = Math.floor(total / 60);
  const minutes = total % 60;
  if (hours === 0) return `${minutes} мин`;
  return `${hours} ч ${String(minutes).padStart(2, '0')} мин`;
}

/** Whether a text is a calendar date written YYYY-MM-DD that exists. */
export function isCalendarDate(value: string): boolean {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(value);
  if (!match) return false;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const date = new Date(Date.UTC(year, month - 1, day));
  return date.getUTCFullYear() === year && date.getUTCMonth() === month - 1 && date.getUTCDate() === day;
}

/** The years the demo can hold events in: a report outside them is empty by construction. */
export const kDemoYears = {
  first: schemaLimits.ScenarioEvent.occurredAt['x-minimumYear'],
  last: schemaLimits.ScenarioEvent.occurredAt['x-maximumYear'],
} as const;

/**
 * Why a report date cannot be asked for, or null when it can: a date that is
 * not a calendar day, or one in a year the demo cannot hold (a typed year
 * cut short, such as 0025, would otherwise give a normal-looking empty report).
 */
export function reportDateProblem(value: string): string | null {
  if (!/^\d{4}-\d{2}-\d{2}$/.test(value)) return 'Введите дату полностью: день, месяц и год.';
  const year = Number(value.slice(0, 4));
  if (year < kDemoYears.first || year > kDemoYears.last) {
    return `Год ${value.slice(0, 4)} вне демо: события хранятся только за ${kDemoYears.first}–${kDemoYears.last} годы.`;
  }
  if (!isCalendarDate(value)) return 'Такой даты нет в календаре.';
  return null;
}
