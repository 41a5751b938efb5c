import { useState } from 'react';
import NumberField from '../../lib/NumberField';
import { useFocusRequest } from '../../lib/focusRequest';
import { kMaxVertices, kMinVertices, type Point } from './polygon';
import type { DrawnZone } from './recording';

export interface VertexEditorProps {
  zone: DrawnZone;
  selectedVertex: number;
  onMove: (vertex: number, point: Point) => void;
  onInsert: (after: number) => void;
  onDelete: (vertex: number) => void;
}

/** Picture units as percent of the picture, to two decimals. */
const toPercent = (unit: number) => Math.round(unit * 10000) / 100;

/**
 * The selected zone's vertices as numbers: each vertex's position in percent
 * of the picture's width and height, a vertex added in the middle of the next
 * side, a vertex deleted. Everything the pointer does on the picture, done
 * from the keyboard.
 */
export default function VertexEditor({ zone, selectedVertex, onMove, onInsert, onDelete }: VertexEditorProps) {
  const full = zone.points.length >= kMaxVertices;
  const least = zone.points.length <= kMinVertices;
  const focusOn = useFocusRequest();
  const [announcement, setAnnouncement] = useState('');

  // The pressed button goes away with its vertex (or is disabled at three
  // vertices): focus goes to the vertex that took its place, and the change is said.
  const remove = (index: number) => {
    const left = zone.points.length - 1;
    onDelete(index);
    setAnnouncement(`Вершина ${index + 1} удалена; осталось ${left}.${left <= kMinVertices ? ' Меньше вершин у зоны быть не может.' : ''}`);
    focusOn(`vertex-${Math.min(index, left - 1) + 1}-x`);
  };

  return (
    <fieldset className="vertex-editor" data-testid="vertex-editor">
      <legend>Вершины зоны «{zone.name}»</legend>
      <p className="muted hint">
        Координаты в процентах кадра: X слева направо, Y сверху вниз. От {kMinVertices} до {kMaxVertices} вершин.
      </p>
      <ol className="vertex-list">
        {zone.points.map((p, i) => (
          <li key={i} className={i === selectedVertex ? 'active' : undefined} data-testid={`vertex-${i + 1}`}>
            <span className="vertex-number" aria-hidden="true">
              {i + 1}
            </span>
            <NumberField
              label={`X вершины ${i + 1}, %`}
              value={toPercent(p.x)}
              min={0}
              max={100}
              step={0.5}
              testId={`vertex-${i + 1}-x`}
              onChange={(x) => Number.isFinite(x) && onMove(i, { x: x / 100, y: p.y })}
            />
            <NumberField
              label={`Y вершины ${i + 1}, %`}
              value={toPercent(p.y)}
              min={0}
              max={100}
              step={0.5}
              testId={`vertex-${i + 1}-y`}
              onChange={(y) => Number.isFinite(y) && onMove(i, { x: p.x, y: y / 100 })}
            />
            <span className="vertex-buttons">
              <button
                type="button"
                className="secondary small"
                disabled={full}
                aria-label={`Добавить вершину после ${i + 1}`}
                data-testid={`vertex-${i + 1}-insert`}
                onClick={() => onInsert(i)}
              >
                + после
              </button>
              <button
                type="button"
                className="secondary small"
                disabled={least}
                aria-label={`Удалить вершину ${i + 1}`}
                data-testid={`vertex-${i + 1}-delete`}
                onClick={() => remove(i)}
              >
                Удалить
              </button>
            </span>
          </li>
        ))}
      </ol>
      <p className="visually-hidden" role="status" data-testid="vertex-announcement">
        {announcement}
      </p>
    </fieldset>
  );
}
