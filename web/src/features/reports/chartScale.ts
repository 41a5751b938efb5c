// The value axis of the traffic chart: a round top value and its grid lines.

/** The smallest of 1, 2, 5 times a power of ten that is at least `value` (and at least 1). */
export function niceCeiling(value: number): number {
  if (!(value > 1)) return 1;
  const power = 10 ** Math.floor(Math.log10(value));
  for (const step of [1, 2, 5, 10]) {
    if (step * power >= value) return step * power;
  }
  return 10 * power;
}

/** Grid values from 0 to the nice ceiling of `max`, in `parts` equal steps where they are whole. */
export function axisTicks(max: number, parts = 4): number[] {
  const top = niceCeiling(max);
  const step = top % parts === 0 ? top / parts : top / (top % 2 === 0 ? 2 : 1);
  const ticks: number[] = [];
  for (let value = 0; value <= top; value += step) ticks.push(value);
  return ticks;
}
