import { selfCrossing } from './polygon';
import { zoneKinds, type DrawnZone, type Zone } from './recording';

export interface ZoneTableProps {
  zones: readonly DrawnZone[];
  selected: number;
  matched: readonly string[];
  onSelect: (index: number) => void;
  onChange: (index: number, zone: DrawnZone) => void;
  onDelete: (index: number) => void;
}

/** The zones as a list: name and kind to edit, vertex count, selection for the vertex editor, deletion. */
export default function ZoneTable({ zones, selected, matched, onSelect, onChange, onDelete }: ZoneTableProps) {
  if (zones.length === 0) return <p className="muted">Зон нет: движение учитывается во всём кадре.</p>;
  return (
    <div className="table-scroll">
      <table className="grid zone-table" data-testid="zone-table">
        <caption className="visually-hidden">Зоны движения</caption>
        <thead>
          <tr>
            <th scope="col">Зона</th>
            <th scope="col">Тип</th>
            <th scope="col" className="number">
              Вершин
            </th>
            <th scope="col">
              <span className="visually-hidden">Действия</span>
            </th>
          </tr>
        </thead>
        <tbody>
          {zones.map((zone, i) => {
            const crossing = selfCrossing(zone.points);
            return (
              <tr
                key={i}
                className={[i === selected ? 'selected' : '', matched.includes(zone.id) ? 'matched' : ''].join(' ')}
                onClick={() => onSelect(i)}
              >
                <td>
                  <span className={`swatch zone-${zone.kind}`} aria-hidden="true" />
                  <input
                    value={zone.name}
                    aria-label={`Название зоны ${i + 1}`}
                    data-testid={`zone-${i + 1}-name`}
                    onChange={(e) => onChange(i, { ...zone, name: e.target.value })}
                  />
                  {crossing && (
                    <span className="crossing-note" data-testid="zone-crossing">
                      стороны пересекаются
                    </span>
                  )}
                </td>
                <td>
                  <select
                    value={zone.kind}
                    aria-label={`Тип зоны «${zone.name}»`}
                    onChange={(e) => onChange(i, { ...zone, kind: e.target.value as Zone['kind'] })}
                  >
                    {zoneKinds.map((k) => (
                      <option key={k.value} value={k.value}>
                        {k.label}
                      </option>
                    ))}
                  </select>
                </td>
                <td className="number">{zone.points.length}</td>
                <td className="zone-buttons">
                  <button
                    type="button"
                    className={i === selected ? undefined : 'secondary'}
                    aria-pressed={i === selected}
                    onClick={(e) => {
                      e.stopPropagation();
                      onSelect(i);
                    }}
                  >
                    Вершины
                  </button>
                  <button
                    type="button"
                    className="secondary"
                    aria-label={`Удалить зону «${zone.name}»`}
                    data-testid={`zone-${i + 1}-delete`}
                    onClick={(e) => {
                      e.stopPropagation();
                      onDelete(i);
                    }}
                  >
                    Удалить
                  </button>
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}
