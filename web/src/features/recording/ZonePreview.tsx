import './recording.css';
import PlaceholderScene, { kSceneHeight, kSceneWidth } from './PlaceholderScene';
import { centroid, pointsAttribute } from './polygon';
import { drawnZones, kindLabel, type Settings } from './recording';
import { zoneWords } from './settingsWords';

/**
 * A camera's zones drawn on the placeholder picture, to look at only (the
 * editor is on the recording screen). The zones are also listed in words
 * for a screen reader, which reads the picture by its name.
 */
export default function ZonePreview({ settings }: { settings: Settings }) {
  const zones = drawnZones(settings);
  return (
    <figure className="zone-preview">
      <svg
        className="zone-picture"
        viewBox={`0 0 ${kSceneWidth} ${kSceneHeight}`}
        role="img"
        aria-label={zones.length === 0 ? 'Зон нет' : `Зоны: ${zones.map((z) => zoneWords(z)).join(', ')}`}
        data-testid="zone-preview"
      >
        <PlaceholderScene />
        {zones.map((zone) => {
          const label = centroid(zone.points);
          return (
            <g key={zone.id}>
              <polygon className={`zone zone-${zone.kind}`} points={pointsAttribute(zone.points, kSceneWidth, kSceneHeight)} />
              <text className="zone-label" x={label.x * kSceneWidth} y={label.y * kSceneHeight}>
                {zone.name}
              </text>
            </g>
          );
        })}
      </svg>
      <figcaption className="legend">
        {zones.length === 0
          ? 'Зон нет: движение учитывается по всему кадру.'
          : [...new Set(zones.map((z) => z.kind))].map((kind) => (
              <span key={kind} className="legend-item">
                <span className={`swatch zone-${kind}`} aria-hidden="true" />
                {kindLabel(kind)}
              </span>
            ))}
      </figcaption>
    </figure>
  );
}
