import {
  useEffect,
  useRef,
  useState,
  type KeyboardEvent as ReactKeyboardEvent,
  type MouseEvent as ReactMouseEvent,
  type PointerEvent as ReactPointerEvent,
  type RefObject,
} from 'react';
import PlaceholderScene, { kSceneHeight, kSceneWidth } from './PlaceholderScene';
import {
  centroid,
  containsPoint,
  deleteVertex,
  insertVertex,
  kMaxVertices,
  moveVertex,
  nearestEdge,
  nearestVertex,
  pointsAttribute,
  selfCrossing,
  toUnits,
  topmostZoneAt,
  translate,
  type Point,
} from './polygon';
import type { DrawnZone } from './recording';
import type { Tool } from './recordingEditor';

/** The zone being dragged whole, or one of its vertices. */
type Drag =
  | { kind: 'vertex'; zone: number; vertex: number }
  | { kind: 'zone'; zone: number; start: Point; points: readonly Point[] };

/** The picture's width over its height: distances are measured as they look on the screen. */
const kAspect = kSceneWidth / kSceneHeight;

/** How near (in picture heights) a pointer must come to a vertex or an edge to take it. */
const kGrabRadius = 0.025;

/** How near, in screen pixels, a mouse or a finger must come: a fingertip needs more room. */
const kGrabPixels = { mouse: 10, touch: 24 };

/** Vertex handles, in the drawing's units, and their least size on the screen (a 24 px target). */
const kHandleRadius = 11;
const kHandlePixels = 12;

/** The picture's size on the screen, followed as the layout changes. */
function useScreenSize(svg: RefObject<SVGSVGElement | null>): { width: number; height: number } {
  const [size, setSize] = useState({ width: 0, height: 0 });
  useEffect(() => {
    const element = svg.current;
    if (!element || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => {
      const box = element.getBoundingClientRect();
      setSize({ width: box.width, height: box.height });
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [svg]);
  return size;
}

export interface ZonePictureProps {
  zones: readonly DrawnZone[];
  tool: Tool;
  selected: number;
  selectedVertex: number;
  draft: readonly Point[];
  samplePoint: Point | null;
  matchedZones: readonly string[];
  onSelect: (zone: number, vertex: number) => void;
  onZonePoints: (zone: number, points: Point[]) => void;
  onDraft: (points: Point[]) => void;
  onFinishDraft: () => void;
  onPoint: (p: Point) => void;
  /** Keys pressed while the picture has focus: the only place where they edit the zones. */
  onKeyDown: (e: ReactKeyboardEvent<SVGSVGElement>) => void;
}

function midpoints(points: readonly Point[]): Point[] {
  return points.map((a, i) => {
    const b = points[(i + 1) % points.length];
    return { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
  });
}

/**
 * The camera picture with its zones. In the select tool a press on a zone
 * selects it and drags it, a press on a vertex drags the vertex, a press on an
 * edge's middle mark adds a vertex there, and a double click deletes the
 * vertex under the pointer. In the draw tool each click adds a vertex of the
 * new zone and a click on its first vertex closes it. In the point tool a
 * click places the motion sample.
 */
export default function ZonePicture(props: ZonePictureProps) {
  const { zones, tool, selected, selectedVertex, draft, samplePoint, matchedZones } = props;
  const svg = useRef<SVGSVGElement>(null);
  const [drag, setDrag] = useState<Drag | null>(null);
  const [hover, setHover] = useState<Point | null>(null);
  const screen = useScreenSize(svg);
  // Handles keep a usable size however small the picture is drawn (a phone).
  const handleRadius = screen.width > 0 ? Math.max(kHandleRadius, (kHandlePixels * kSceneWidth) / screen.width) : kHandleRadius;
  const grabRadius = (pointerType: string) =>
    screen.height > 0
      ? Math.max(kGrabRadius, (pointerType === 'mouse' ? kGrabPixels.mouse : kGrabPixels.touch) / screen.height)
      : kGrabRadius;

  const unitsOf = (e: { clientX: number; clientY: number }): Point =>
    toUnits(e.clientX, e.clientY, svg.current?.getBoundingClientRect() ?? { left: 0, top: 0, width: 0, height: 0 });

  const onPointerDown = (e: ReactPointerEvent<SVGSVGElement>) => {
    if (e.button !== 0) return;
    const p = unitsOf(e);
    const reach = grabRadius(e.pointerType);
    if (tool === 'point') {
      props.onPoint(p);
      return;
    }
    if (tool === 'draw') {
      if (draft.length >= 3 && nearestVertex([draft[0]], p, reach, kAspect) === 0) {
        props.onFinishDraft();
      } else if (draft.length < kMaxVertices) {
        props.onDraft([...draft, p]);
      }
      return;
    }
    const zone = zones[selected];
    if (zone) {
      const vertex = nearestVertex(zone.points, p, reach, kAspect);
      if (vertex >= 0) {
        props.onSelect(selected, vertex);
        startDrag(e, { kind: 'vertex', zone: selected, vertex });
        return;
      }
      const middle = nearestVertex(midpoints(zone.points), p, reach, kAspect);
      if (middle >= 0 && zone.points.length < kMaxVertices) {
        props.onZonePoints(selected, [...insertVertex(zone.points, middle, p)]);
        props.onSelect(selected, middle + 1);
        startDrag(e, { kind: 'vertex', zone: selected, vertex: middle + 1 });
        return;
      }
    }
    const hit = zone && containsPoint(zone.points, p) ? selected : topmostZoneAt(zones, p);
    props.onSelect(hit, -1);
    if (hit >= 0) startDrag(e, { kind: 'zone', zone: hit, start: p, points: zones[hit].points });
  };

  const startDrag = (e: ReactPointerEvent<SVGSVGElement>, next: Drag) => {
    e.currentTarget.setPointerCapture(e.pointerId);
    setDrag(next);
  };

  const onPointerMove = (e: ReactPointerEvent<SVGSVGElement>) => {
    const p = unitsOf(e);
    if (tool === 'draw') setHover(p);
    if (drag === null) return;
    const zone = zones[drag.zone];
    if (!zone) return;
    if (drag.kind === 'vertex') {
      props.onZonePoints(drag.zone, [...moveVertex(zone.points, drag.vertex, p)]);
    } else {
      props.onZonePoints(drag.zone, [...translate(drag.points, p.x - drag.start.x, p.y - drag.start.y)]);
    }
  };

  const onPointerUp = (e: ReactPointerEvent<SVGSVGElement>) => {
    if (e.currentTarget.hasPointerCapture(e.pointerId)) e.currentTarget.releasePointerCapture(e.pointerId);
    setDrag(null);
  };

  const onDoubleClick = (e: ReactMouseEvent<SVGSVGElement>) => {
    const zone = zones[selected];
    if (tool !== 'select' || !zone) return;
    const p = unitsOf(e);
    const vertex = nearestVertex(zone.points, p, grabRadius('mouse'), kAspect);
    if (vertex >= 0) {
      props.onZonePoints(selected, [...deleteVertex(zone.points, vertex)]);
      props.onSelect(selected, -1);
      return;
    }
    const edge = nearestEdge(zone.points, p, kAspect);
    if (edge && edge.distance <= grabRadius('mouse')) {
      props.onZonePoints(selected, [...insertVertex(zone.points, edge.index, edge.foot)]);
      props.onSelect(selected, edge.index + 1);
    }
  };

  const selectedZone = zones[selected];
  return (
    <svg
      ref={svg}
      className={`zone-picture tool-${tool}`}
      viewBox={`0 0 ${kSceneWidth} ${kSceneHeight}`}
      preserveAspectRatio="none"
      role="img"
      aria-label="Кадр камеры с зонами. Стрелки двигают выбранную зону или вершину, Delete удаляет вершину, Esc отменяет рисование."
      tabIndex={0}
      data-testid="zone-picture"
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      onPointerCancel={onPointerUp}
      onPointerLeave={() => setHover(null)}
      onDoubleClick={onDoubleClick}
      onKeyDown={props.onKeyDown}
    >
      <PlaceholderScene />
      {zones.map((zone, i) => {
        const label = centroid(zone.points);
        const classes = [
          'zone',
          `zone-${zone.kind}`,
          i === selected ? 'selected' : '',
          matchedZones.includes(zone.id) ? 'matched' : '',
          selfCrossing(zone.points) ? 'crossing' : '',
        ];
        return (
          <g key={i} data-zone-id={zone.id}>
            <polygon className={classes.join(' ')} points={pointsAttribute(zone.points, kSceneWidth, kSceneHeight)} />
            <text className="zone-label" x={label.x * kSceneWidth} y={label.y * kSceneHeight}>
              {zone.name}
            </text>
          </g>
        );
      })}
      {selectedZone && tool === 'select' && (
        <g className="handles">
          {midpoints(selectedZone.points).map((m, i) => (
            <circle key={`m${i}`} className="handle-middle" cx={m.x * kSceneWidth} cy={m.y * kSceneHeight} r={handleRadius * 0.7} />
          ))}
          {selectedZone.points.map((v, i) => (
            <circle
              key={`v${i}`}
              className={i === selectedVertex ? 'handle-vertex active' : 'handle-vertex'}
              cx={v.x * kSceneWidth}
              cy={v.y * kSceneHeight}
              r={handleRadius}
            />
          ))}
        </g>
      )}
      {draft.length > 0 && (
        <g className="draft">
          <polyline
            className={selfCrossing(hover ? [...draft, hover] : draft, false) ? 'draft-line crossing' : 'draft-line'}
            data-testid="draft-line"
            points={pointsAttribute(hover ? [...draft, hover] : draft, kSceneWidth, kSceneHeight)}
          />
          {draft.map((v, i) => (
            <circle
              key={i}
              className={i === 0 ? 'handle-vertex first' : 'handle-vertex'}
              cx={v.x * kSceneWidth}
              cy={v.y * kSceneHeight}
              r={handleRadius}
            />
          ))}
        </g>
      )}
      {samplePoint && (
        <g className="sample-point" data-testid="sample-point">
          <circle cx={samplePoint.x * kSceneWidth} cy={samplePoint.y * kSceneHeight} r="16" />
          <line
            x1={samplePoint.x * kSceneWidth - 26}
            y1={samplePoint.y * kSceneHeight}
            x2={samplePoint.x * kSceneWidth + 26}
            y2={samplePoint.y * kSceneHeight}
          />
          <line
            x1={samplePoint.x * kSceneWidth}
            y1={samplePoint.y * kSceneHeight - 26}
            x2={samplePoint.x * kSceneWidth}
            y2={samplePoint.y * kSceneHeight + 26}
          />
        </g>
      )}
    </svg>
  );
}
