import { zoneKinds, type DrawnZone, type Zone } from '../lib/recording';

export interface ZoneTableProps {
  zones: readonly DrawnZone[];
  selected: number;
  matched: readonly string[];
  onSelect: (index: number) => void;
  onChange: (index: number, zone: DrawnZone) => void;
  onDelete: (index: number) => void;
}

/** The zones as a list: name and kind to edit, vertex count, deletion. */
export default function ZoneTable({ zones, selected, matched, onSelect, onChange, onDelete }: ZoneTableProps) {
  if (zones.length === 0) return <p className="muted">Зон нет: движение учитывается во всём кадре.</p>;
  return (
    <table className="grid zone-table" data-testid="zone-table">
      <thead>
        <tr>
          <th>Зона</th>
          <th>Тип</th>
          <th className="number">Вершин</th>
          <th />
        </tr>
      </thead>
      <tbody>
        {zones.map((zone, i) => (
          <tr
            key={i}
            className={[i === selected ? 'selected' : '', matched.includes(zone.id) ? 'matched' : ''].join(' ')}
            onClick={() => onSelect(i)}
          >
            <td>
              <span className={`swatch zone-${zone.kind}`} />
              <input
                value={zone.name}
                aria-label={`Название зоны ${zone.id}`}
                onChange={(e) => onChange(i, { ...zone, name: e.target.value })}
              />
              <span className="muted zone-id">{zone.id}</span>
            </td>
            <td>
              <select value={zone.kind} onChange={(e) => onChange(i, { ...zone, kind: e.target.value as Zone['kind'] })}>
                {zoneKinds.map((k) => (
                  <option key={k.value} value={k.value}>
                    {k.label}
                  </option>
                ))}
              </select>
            </td>
            <td className="number">{zone.points.length}</td>
            <td>
              <button
                type="button"
                className="secondary"
                onClick={(e) => {
                  e.stopPropagation();
                  onDelete(i);
                }}
              >
                Удалить
              </button>
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
