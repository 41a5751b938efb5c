// Editing of recording zones: polygons whose vertices are in picture units,
// 0 to 1 across the width and the height, the units the server stores.
// Every function is pure and returns new arrays, so React state stays immutable.

import { countRange, schemaLimits } from '../../lib/limits';

/** A vertex in picture units (0 to 1 on each axis). */
export interface Point {
  x: number;
  y: number;
}

/** The picture's rectangle on the screen, as getBoundingClientRect gives it. */
export interface Frame {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** How near a point must be to an edge to count as on it, as the server tests it. */
export const kBoundaryTolerance = 1e-9;

/** Coordinates are kept to four decimals: finer steps are invisible on any screen. */
const kUnitDecimals = 10000;

const vertexCount = countRange(schemaLimits.MotionZone.points);

/** The fewest vertices a zone may have; deleting below it is refused. */
export const kMinVertices = vertexCount.min;

/** The most vertices a zone may have; inserting beyond it is refused. */
export const kMaxVertices = vertexCount.max;

/** clampUnit keeps a coordinate inside the picture and rounds it to the stored precision. */
export function clampUnit(value: number): number {
  if (!Number.isFinite(value)) return 0;
  const clamped = Math.min(1, Math.max(0, value));
  return Math.round(clamped * kUnitDecimals) / kUnitDecimals;
}

/** toUnits maps a pointer position on the screen to picture units. */
export function toUnits(clientX: number, clientY: number, frame: Frame): Point {
  if (frame.width <= 0 || frame.height <= 0) return { x: 0, y: 0 };
  return {
    x: clampUnit((clientX - frame.left) / frame.width),
    y: clampUnit((clientY - frame.top) / frame.height),
  };
}

/** toPicture maps picture units to the drawing's own coordinates (an SVG viewBox of width × height). */
export function toPicture(p: Point, width: number, height: number): { x: number; y: number } {
  return { x: p.x * width, y: p.y * height };
}

/** pointsAttribute writes vertices as the `points` attribute of an SVG polygon of width × height. */
export function pointsAttribute(points: readonly Point[], width: number, height: number): string {
  return points.map((p) => `${p.x * width},${p.y * height}`).join(' ');
}

function cross(a: Point, b: Point, c: Point): number {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

/** onSegment tells whether p lies on the segment a–b, within the server's tolerance. */
export function onSegment(p: Point, a: Point, b: Point): boolean {
  const t = kBoundaryTolerance;
  return (
    Math.abs(cross(a, b, p)) < t &&
    Math.min(a.x, b.x) - t <= p.x &&
    p.x <= Math.max(a.x, b.x) + t &&
    Math.min(a.y, b.y) - t <= p.y &&
    p.y <= Math.max(a.y, b.y) + t
  );
}

/**
 * containsPoint is the hit test of a zone: inside by the even–odd rule, or on
 * the boundary. It agrees with the server's motion decision, so the zones the
 * editor highlights are the zones a simulation will report.
 */
export function containsPoint(points: readonly Point[], p: Point): boolean {
  let inside = false;
  for (let i = 0; i < points.length; i++) {
    const a = points[i];
    const b = points[(i + 1) % points.length];
    if (onSegment(p, a, b)) return true;
    if (a.y > p.y !== b.y > p.y && p.x < a.x + ((b.x - a.x) * (p.y - a.y)) / (b.y - a.y)) {
      inside = !inside;
    }
  }
  return inside;
}

/** topmostZoneAt returns the index of the last drawn zone that contains p, or -1. */
export function topmostZoneAt(zones: readonly { points: readonly Point[] }[], p: Point): number {
  for (let i = zones.length - 1; i >= 0; i--) {
    if (containsPoint(zones[i].points, p)) return i;
  }
  return -1;
}

/** distance between two points, with the x axis scaled by aspect (width / height) so that it matches the screen. */
function screenDistance(a: Point, b: Point, aspect: number): number {
  return Math.hypot((a.x - b.x) * aspect, a.y - b.y);
}

/**
 * nearestVertex returns the index of the vertex within radius of p (radius in
 * units of the picture's height), the nearest one if several are, or -1.
 */
export function nearestVertex(points: readonly Point[], p: Point, radius: number, aspect = 1): number {
  let best = -1;
  let bestDistance = radius;
  points.forEach((v, i) => {
    const d = screenDistance(v, p, aspect);
    if (d <= bestDistance) {
      best = i;
      bestDistance = d;
    }
  });
  return best;
}

/** The edge nearest to a point: the edge from vertex index to index + 1, and the foot of the perpendicular. */
export interface EdgeHit {
  index: number;
  distance: number;
  foot: Point;
}

/** nearestEdge finds the edge of the closed polygon nearest to p, or null for fewer than two vertices. */
export function nearestEdge(points: readonly Point[], p: Point, aspect = 1): EdgeHit | null {
  if (points.length < 2) return null;
  let best: EdgeHit | null = null;
  for (let i = 0; i < points.length; i++) {
    const a = points[i];
    const b = points[(i + 1) % points.length];
    const dx = (b.x - a.x) * aspect;
    const dy = b.y - a.y;
    const length2 = dx * dx + dy * dy;
    const t =
      length2 === 0 ? 0 : Math.min(1, Math.max(0, (((p.x - a.x) * aspect) * dx + (p.y - a.y) * dy) / length2));
    const foot = { x: a.x + (b.x - a.x) * t, y: a.y + (b.y - a.y) * t };
    const distance = screenDistance(foot, p, aspect);
    if (best === null || distance < best.distance) best = { index: i, distance, foot };
  }
  return best;
}

/** insertVertex puts p between vertex edgeIndex and the next one; refused (same array) at the vertex limit. */
export function insertVertex(points: readonly Point[], edgeIndex: number, p: Point): readonly Point[] {
  if (points.length >= kMaxVertices || edgeIndex < 0 || edgeIndex >= points.length) return points;
  const next = points.slice();
  next.splice(edgeIndex + 1, 0, { x: clampUnit(p.x), y: clampUnit(p.y) });
  return next;
}

/** moveVertex places vertex index at p, kept inside the picture. */
export function moveVertex(points: readonly Point[], index: number, p: Point): readonly Point[] {
  if (index < 0 || index >= points.length) return points;
  return points.map((v, i) => (i === index ? { x: clampUnit(p.x), y: clampUnit(p.y) } : v));
}

/** deleteVertex removes vertex index; refused (same array) when the zone would keep fewer than three. */
export function deleteVertex(points: readonly Point[], index: number): readonly Point[] {
  if (points.length <= kMinVertices || index < 0 || index >= points.length) return points;
  return points.filter((_, i) => i !== index);
}

/**
 * translate moves every vertex by (dx, dy), shortening the step where it
 * would push the zone out of the picture, so the zone keeps its shape.
 */
export function translate(points: readonly Point[], dx: number, dy: number): readonly Point[] {
  if (points.length === 0) return points;
  const xs = points.map((p) => p.x);
  const ys = points.map((p) => p.y);
  const stepX = Math.min(1 - Math.max(...xs), Math.max(-Math.min(...xs), dx));
  const stepY = Math.min(1 - Math.max(...ys), Math.max(-Math.min(...ys), dy));
  return points.map((p) => ({ x: clampUnit(p.x + stepX), y: clampUnit(p.y + stepY) }));
}

/** centroid of the vertices, where the editor puts a zone's label. */
export function centroid(points: readonly Point[]): Point {
  if (points.length === 0) return { x: 0.5, y: 0.5 };
  const sum = points.reduce((s, p) => ({ x: s.x + p.x, y: s.y + p.y }), { x: 0, y: 0 });
  return { x: sum.x / points.length, y: sum.y / points.length };
}

/**
 * segmentsIntersect tells whether the segments a–b and c–d cross or touch,
 * the test the server applies to the edges of a zone: a proper crossing, or an
 * end lying on the other segment (so collinear overlaps and T-contacts count).
 */
export function segmentsIntersect(a: Point, b: Point, c: Point, d: Point): boolean {
  const d1 = cross(a, b, c);
  const d2 = cross(a, b, d);
  const d3 = cross(c, d, a);
  const d4 = cross(c, d, b);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  return onSegment(c, a, b) || onSegment(d, a, b) || onSegment(a, c, d) || onSegment(b, c, d);
}

/**
 * selfCrossing tells whether two edges that share no vertex meet: the zone
 * the server refuses with "Границы зоны не должны пересекаться". A closed
 * polygon includes the edge from its last vertex back to the first; an open
 * one (a zone still being drawn) does not.
 */
export function selfCrossing(points: readonly Point[], closed = true): boolean {
  const n = points.length;
  const edges = closed ? n : n - 1;
  if (edges < 3) return false;
  for (let i = 0; i < edges; i++) {
    for (let j = i + 2; j < edges; j++) {
      if (closed && i === 0 && j === n - 1) continue;
      if (segmentsIntersect(points[i], points[(i + 1) % n], points[j], points[(j + 1) % n])) return true;
    }
  }
  return false;
}
