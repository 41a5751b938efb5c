import { zoneKinds, type Zone } from './recording';
import type { Tool } from './recordingEditor';

export interface PictureToolsProps {
  tool: Tool;
  newKind: Zone['kind'];
  draftLength: number;
  onTool: (tool: Tool) => void;
  onNewKind: (kind: Zone['kind']) => void;
  onFinishDraft: () => void;
  onAddZone: () => void;
  /** Escape on the tools drops a zone being drawn, as on the picture. */
  onEscape: () => void;
}

/** The tools above the picture: select and move, draw a zone of a kind, place the test point, add a zone by keyboard. */
export default function PictureTools({ tool, newKind, draftLength, onTool, onNewKind, onFinishDraft, onAddZone, onEscape }: PictureToolsProps) {
  const toolButton = (which: Tool, label: string, testId?: string) => (
    <button
      type="button"
      className={tool === which ? undefined : 'secondary'}
      aria-pressed={tool === which}
      data-testid={testId}
      onClick={() => onTool(which)}
    >
      {label}
    </button>
  );
  return (
    <div className="toolbar picture-tools" onKeyDown={(e) => e.key === 'Escape' && onEscape()}>
      {toolButton('select', 'Выбор и перемещение')}
      <label>
        Тип новой зоны
        <select value={newKind} onChange={(e) => onNewKind(e.target.value as Zone['kind'])} data-testid="new-zone-kind">
          {zoneKinds.map((k) => (
            <option key={k.value} value={k.value}>
              {k.label}
            </option>
          ))}
        </select>
      </label>
      {toolButton('draw', 'Нарисовать зону', 'draw-zone')}
      {tool === 'draw' && (
        <button type="button" disabled={draftLength < 3} onClick={onFinishDraft} data-testid="finish-zone">
          Замкнуть зону ({draftLength} верш.)
        </button>
      )}
      <button type="button" className="secondary" onClick={onAddZone} data-testid="add-zone">
        Добавить зону-квадрат
      </button>
      {toolButton('point', 'Тестовая точка', 'point-tool')}
    </div>
  );
}
