import { describe, expect, it } from 'vitest';
import {
  clampUnit,
  containsPoint,
  deleteVertex,
  insertVertex,
  moveVertex,
  nearestEdge,
  nearestVertex,
  pointsAttribute,
  selfCrossing,
  toPicture,
  toUnits,
  topmostZoneAt,
  translate,
  type Point,
} from './polygon';

const square: Point[] = [
  { x: 0.1, y: 0.1 },
  { x: 0.9, y: 0.1 },
  { x: 0.9, y: 0.9 },
  { x: 0.1, y: 0.9 },
];

describe('coordinate mapping', () => {
  const frame = { left: 100, top: 50, width: 800, height: 450 };
  it.each([
    [100, 50, { x: 0, y: 0 }],
    [900, 500, { x: 1, y: 1 }],
    [500, 275, { x: 0.5, y: 0.5 }],
    [300, 140, { x: 0.25, y: 0.2 }],
    [0, 0, { x: 0, y: 0 }], // left of and above the picture: clamped
    [2000, 1000, { x: 1, y: 1 }],
    [100 + 800 / 3, 50, { x: 0.3333, y: 0 }], // rounded to four decimals
  ])('screen (%d, %d) is %o in picture units', (cx, cy, expected) => {
    expect(toUnits(cx, cy, frame)).toEqual(expected);
  });

  it('an empty frame maps to the origin instead of dividing by zero', () => {
    expect(toUnits(10, 10, { left: 0, top: 0, width: 0, height: 0 })).toEqual({ x: 0, y: 0 });
  });

  it('maps back to the drawing and round-trips', () => {
    expect(toPicture({ x: 0.25, y: 0.5 }, 1600, 900)).toEqual({ x: 400, y: 450 });
    const p = { x: 0.4321, y: 0.8765 };
    const drawn = toPicture(p, 800, 450);
    expect(toUnits(drawn.x + frame.left, drawn.y + frame.top, frame)).toEqual(p);
    expect(pointsAttribute(square.slice(0, 2), 100, 50)).toBe('10,5 90,5');
  });

  it.each([
    [-0.2, 0],
    [1.7, 1],
    [Number.NaN, 0],
    [0.123456, 0.1235],
  ])('clampUnit(%d) = %d', (value, expected) => {
    expect(clampUnit(value)).toBe(expected);
  });
});

describe('hit testing', () => {
  const bowl: Point[] = [
    { x: 0, y: 0 },
    { x: 1, y: 0 },
    { x: 1, y: 1 },
    { x: 0.5, y: 0.3 },
    { x: 0, y: 1 },
  ];
  it.each([
    ['centre', square, { x: 0.5, y: 0.5 }, true],
    ['outside', square, { x: 0.05, y: 0.5 }, false],
    ['on an edge', square, { x: 0.5, y: 0.1 }, true],
    ['on a vertex', square, { x: 0.9, y: 0.9 }, true],
    ['within the tolerance of an edge', square, { x: 0.5, y: 0.1 - 1e-10 }, true],
    ['just beyond the tolerance', square, { x: 0.5, y: 0.1 - 1e-6 }, false],
    ['in the notch of a concave zone', bowl, { x: 0.5, y: 0.8 }, false],
    ['in an arm of a concave zone', bowl, { x: 0.9, y: 0.8 }, true],
  ])('%s', (_, points, p, inside) => {
    expect(containsPoint(points, p)).toBe(inside);
  });

  it('picks the zone drawn last where zones overlap', () => {
    const right = translate(square, 0.05, 0);
    const zones = [{ points: square }, { points: right }];
    expect(topmostZoneAt(zones, { x: 0.5, y: 0.5 })).toBe(1);
    expect(topmostZoneAt(zones, { x: 0.12, y: 0.5 })).toBe(0);
    expect(topmostZoneAt(zones, { x: 0.99, y: 0.99 })).toBe(-1);
  });

  it('finds the nearest vertex within the radius, scaled to the screen', () => {
    expect(nearestVertex(square, { x: 0.11, y: 0.11 }, 0.02)).toBe(0);
    expect(nearestVertex(square, { x: 0.5, y: 0.5 }, 0.02)).toBe(-1);
    // 0.015 across is 0.027 on a 16:9 screen: outside a radius of 0.02.
    expect(nearestVertex(square, { x: 0.915, y: 0.9 }, 0.02, 16 / 9)).toBe(-1);
    expect(nearestVertex(square, { x: 0.915, y: 0.9 }, 0.02)).toBe(2);
  });

  it('finds the nearest edge and the foot of the perpendicular', () => {
    expect(nearestEdge(square, { x: 0.5, y: 0.12 })).toMatchObject({ index: 0, foot: { x: 0.5, y: 0.1 } });
    const closing = nearestEdge(square, { x: 0.05, y: 0.5 });
    expect(closing?.index).toBe(3);
    expect(closing?.foot.x).toBeCloseTo(0.1);
    expect(closing?.distance).toBeCloseTo(0.05);
    expect(nearestEdge([{ x: 0, y: 0 }], { x: 1, y: 1 })).toBeNull();
  });
});

describe('editing', () => {
  it('inserts a vertex after the edge it splits', () => {
    const next = insertVertex(square, 3, { x: 0.05, y: 0.5 });
    expect(next).toHaveLength(5);
    expect(next[4]).toEqual({ x: 0.05, y: 0.5 });
    expect(insertVertex(square, 0, { x: 0.5, y: 0.1 })[1]).toEqual({ x: 0.5, y: 0.1 });
    expect(square).toHaveLength(4); // the input is left alone
  });

  it('refuses a seventeenth vertex', () => {
    let points: readonly Point[] = square;
    for (let i = 0; i < 12; i++) points = insertVertex(points, 0, { x: 0.5, y: 0.1 });
    expect(points).toHaveLength(16);
    expect(insertVertex(points, 0, { x: 0.5, y: 0.1 })).toBe(points);
  });

  it('moves a vertex, clamped to the picture', () => {
    expect(moveVertex(square, 1, { x: 1.4, y: -0.3 })[1]).toEqual({ x: 1, y: 0 });
    expect(moveVertex(square, 1, { x: 0.7, y: 0.2 })).toEqual([square[0], { x: 0.7, y: 0.2 }, square[2], square[3]]);
    expect(moveVertex(square, 9, { x: 0.7, y: 0.2 })).toBe(square);
  });

  it('deletes a vertex but never below three', () => {
    const triangle = deleteVertex(square, 0);
    expect(triangle).toEqual(square.slice(1));
    expect(deleteVertex(triangle, 0)).toBe(triangle);
  });

  it.each([
    ['inside', 0.05, -0.05, { x: 0.15, y: 0.05 }],
    ['held at the right edge', 0.5, 0, { x: 0.2, y: 0.1 }],
    ['held at the top edge', 0, -0.5, { x: 0.1, y: 0 }],
  ])('moves a zone whole: %s', (_, dx, dy, first) => {
    const moved = translate(square, dx, dy);
    expect(moved[0]).toEqual(first);
    // The shape is kept: every vertex moved by the same step.
    const stepX = moved[0].x - square[0].x;
    moved.forEach((p, i) => expect(p.x - square[i].x).toBeCloseTo(stepX));
  });
});

describe('self-crossing zones', () => {
  const pts = (...xy: number[]): Point[] => xy.flatMap((_, i) => (i % 2 === 0 ? [{ x: xy[i], y: xy[i + 1] }] : []));
  it.each([
    ['the square', pts(0.1, 0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.9), true, false],
    ['a bow tie', pts(0, 0, 1, 1, 1, 0, 0, 1), true, true],
    ['a vertex on an earlier edge', pts(0, 0, 1, 0, 0.5, 0, 0.5, 1), true, true],
    ['a triangle', pts(0, 0, 1, 1, 1, 0), true, false],
    ['a bow tie being drawn, not yet closed', pts(0, 0, 1, 1, 1, 0, 0, 1), false, true],
    ['a Z being drawn, which only its closing edge would cross', pts(0, 0, 1, 0, 0, 1, 1, 1), false, false],
    ['the same Z closed', pts(0, 0, 1, 0, 0, 1, 1, 1), true, true],
  ])('%s', (_, points, closed, crossing) => {
    expect(selfCrossing(points, closed)).toBe(crossing);
  });
});
