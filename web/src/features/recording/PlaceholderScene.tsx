/** The drawing's own size: a 16:9 picture, the shape of the demo cameras' frames. */
export const kSceneWidth = 1600;
export const kSceneHeight = 900;

/**
 * A neutral stand-in for the camera picture: the console has no video, so the
 * zones are drawn over a plain sketch of a yard (sky, a building, a road, a
 * lawn and trees) that only helps to place them.
 */
export default function PlaceholderScene() {
  return (
    <g className="scene" aria-hidden="true">
      <rect className="scene-sky" x="0" y="0" width={kSceneWidth} height="380" />
      <rect className="scene-ground" x="0" y="380" width={kSceneWidth} height="520" />
      <rect className="scene-building" x="180" y="140" width="560" height="260" />
      <rect className="scene-roof" x="160" y="118" width="600" height="30" />
      {[0, 1, 2, 3, 4, 5].map((i) => (
        <rect key={i} className="scene-window" x={220 + i * 86} y="190" width="50" height="60" />
      ))}
      <rect className="scene-door" x="420" y="300" width="80" height="100" />
      <polygon className="scene-road" points="560,900 980,380 1110,380 1300,900" />
      <polygon className="scene-lawn" points="1180,380 1600,380 1600,900 1390,900" />
      <line className="scene-fence" x1="0" y1="430" x2="520" y2="430" />
      {[1260, 1400, 1520].map((x, i) => (
        <g key={x}>
          <rect className="scene-trunk" x={x - 10} y={330 + i * 40} width="20" height="90" />
          <circle className="scene-crown" cx={x} cy={300 + i * 40} r={70 - i * 8} />
        </g>
      ))}
      <text className="scene-caption" x="24" y="870">
        Условная сцена: видео не подключено
      </text>
    </g>
  );
}
