import type { ScreenProps } from '../../app/routes';
import { apiGet } from '../../api/client';
import type { Traffic as TrafficReport } from '../../api/types';
import { useLoad } from '../../api/useLoad';
import { ErrorBanner, Progress, SitePicker, TableScroll, siteName } from '../../lib/parts';
import { axisTicks } from './chartScale';
import { formatNumber } from '../../lib/demoTime';
import { formatHash } from '../../lib/hashRoute';
import './traffic.css';

const kChart = { width: 960, height: 320, left: 72, right: 12, top: 16, bottom: 40 };

/** Hourly people and vehicles as grouped bars, drawn as plain SVG. */
function HourlyChart({ traffic }: { traffic: TrafficReport }) {
  const peak = Math.max(0, ...traffic.hourly.flatMap((hour) => [hour.people, hour.vehicles]));
  const ticks = axisTicks(peak);
  const top = ticks[ticks.length - 1];
  const plotWidth = kChart.width - kChart.left - kChart.right;
  const plotHeight = kChart.height - kChart.top - kChart.bottom;
  const slot = plotWidth / traffic.hourly.length;
  const bar = (slot - 4) / 2;
  const y = (value: number) => kChart.top + plotHeight - (value / top) * plotHeight;

  return (
    <svg
      className="traffic-chart"
      viewBox={`0 0 ${kChart.width} ${kChart.height}`}
      role="img"
      aria-label="Люди и транспорт по часам; те же числа — в таблице под графиком"
      data-testid="traffic-chart"
    >
      <text className="axis-title" transform={`translate(16 ${kChart.top + plotHeight / 2}) rotate(-90)`} textAnchor="middle">
        Пересечений за час
      </text>
      {ticks.map((tick) => (
        <g key={tick}>
          <line className="grid-line" x1={kChart.left} x2={kChart.width - kChart.right} y1={y(tick)} y2={y(tick)} />
          <text className="axis-label" x={kChart.left - 6} y={y(tick) + 4} textAnchor="end">
            {formatNumber(tick)}
          </text>
        </g>
      ))}
      {traffic.hourly.map((hour, index) => {
        const x = kChart.left + index * slot + 2;
        return (
          <g key={hour.hour}>
            <rect className="bar-people" x={x} y={y(hour.people)} width={bar} height={y(0) - y(hour.people)}>
              <title>{`${hour.hour}: людей ${hour.people}`}</title>
            </rect>
            <rect className="bar-vehicles" x={x + bar} y={y(hour.vehicles)} width={bar} height={y(0) - y(hour.vehicles)}>
              <title>{`${hour.hour}: транспорта ${hour.vehicles}`}</title>
            </rect>
            {index % 2 === 0 && (
              <text className="axis-label" x={x + bar} y={kChart.height - kChart.bottom + 16} textAnchor="middle">
                {hour.hour.slice(0, 2)}
              </text>
            )}
          </g>
        );
      })}
      <text className="axis-title" x={kChart.left + plotWidth / 2} y={kChart.height - 4} textAnchor="middle">
        Час (Asia/Vladivostok)
      </text>
    </svg>
  );
}

export default function Traffic({ query }: ScreenProps) {
  const siteId = query.get('siteId') ?? '';
  const view = useLoad(() => apiGet('/bootstrap', { query: { siteId } }), siteId);
  const data = view.data;
  const traffic = data?.traffic;

  return (
    <section>
      <h1>Люди и транспорт</h1>
      <div className="toolbar">
        <SitePicker
          sites={data?.sites ?? []}
          value={siteId}
          onChange={(id) => (window.location.hash = formatHash('/traffic', { siteId: id }))}
        />
        {traffic && <span className="muted">Демо-день {traffic.date}; учтены только подтверждённые пересечения линии.</span>}
      </div>
      <ErrorBanner message={view.error} onRetry={view.reload} />
      <Progress active={view.loading} />
      {traffic && data && (
        <>
          <div className="traffic-totals" data-testid="traffic-totals">
            <div className="panel">
              <div className="muted">Люди</div>
              <strong>{formatNumber(traffic.totals.people)}</strong>
            </div>
            <div className="panel">
              <div className="muted">Транспорт</div>
              <strong>{formatNumber(traffic.totals.vehicles)}</strong>
            </div>
            <div className="panel">
              <div className="muted">Вход (inbound)</div>
              <strong>{formatNumber(traffic.totals.inbound)}</strong>
            </div>
            <div className="panel">
              <div className="muted">Выход (outbound)</div>
              <strong>{formatNumber(traffic.totals.outbound)}</strong>
            </div>
          </div>

          <h2>По часам</h2>
          <div className="panel">
            <div className="legend">
              <span className="swatch people" /> люди <span className="swatch vehicles" /> транспорт
            </div>
            <div className="chart-scroll" role="region" aria-label="График по часам" tabIndex={0}>
              <HourlyChart traffic={traffic} />
            </div>
            <details className="chart-table">
              <summary>Те же данные таблицей</summary>
              <TableScroll label="Люди и транспорт по часам, таблица">
                <table className="grid" data-testid="traffic-hourly-table">
                  <caption className="visually-hidden">Люди и транспорт по часам</caption>
                  <thead>
                    <tr>
                      <th scope="col">Час</th>
                      <th scope="col" className="number">Люди</th>
                      <th scope="col" className="number">Транспорт</th>
                    </tr>
                  </thead>
                  <tbody>
                    {traffic.hourly.map((hour) => (
                      <tr key={hour.hour}>
                        <th scope="row">{hour.hour}</th>
                        <td className="number">{formatNumber(hour.people)}</td>
                        <td className="number">{formatNumber(hour.vehicles)}</td>
                      </tr>
                    ))}
                  </tbody>
                </table>
              </TableScroll>
            </details>
          </div>

          <h2>По объектам</h2>
          <TableScroll label="По объектам">
          <table className="grid" data-testid="traffic-by-site">
            <thead>
              <tr>
                <th>Объект</th>
                <th className="number">Люди</th>
                <th className="number">Транспорт</th>
                <th className="number">Всего</th>
              </tr>
            </thead>
            <tbody>
              {traffic.bySite.map((row) => (
                <tr key={row.siteId}>
                  <td>{siteName(data.sites, row.siteId)}</td>
                  <td className="number">{formatNumber(row.people)}</td>
                  <td className="number">{formatNumber(row.vehicles)}</td>
                  <td className="number">{formatNumber(row.people + row.vehicles)}</td>
                </tr>
              ))}
            </tbody>
          </table>
          </TableScroll>
        </>
      )}
    </section>
  );
}
