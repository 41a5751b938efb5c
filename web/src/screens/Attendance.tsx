import type { ScreenProps } from '../app/routes';
import { apiGet } from '../api/client';
import type { Attendance as AttendanceReport, Bootstrap } from '../api/types';
import { useDownload } from '../api/useDownload';
import { useLoad } from '../api/useLoad';
import { ErrorBanner, Progress, SitePicker } from '../app/parts';
import { kDemoDay } from '../lib/demoTime';
import { formatHash } from '../lib/hashRoute';
import { AttendanceSummaryLine, AttendanceTable } from './AttendanceTable';

export default function Attendance({ query }: ScreenProps) {
  const date = query.get('date') || kDemoDay;
  const siteId = query.get('siteId') ?? '';
  const sites = useLoad(() => apiGet<Bootstrap>('/bootstrap'), 'sites');
  const report = useLoad(() => apiGet<AttendanceReport>('/attendance', { date, siteId }), `${date}|${siteId}`);
  const download = useDownload();

  const show = (change: { date?: string; siteId?: string }) => {
    window.location.hash = formatHash('/attendance', { date, siteId, ...change });
  };

  const downloadCsv = () => download.start('/attendance/export', { date, siteId }, `lumakor-demo-presence-${date}.csv`);

  return (
    <section>
      <h1>Учёт присутствия</h1>
      <div className="toolbar">
        <label>
          Дата
          <input type="date" value={date} onChange={(e) => e.target.value && show({ date: e.target.value })} data-testid="attendance-date" />
        </label>
        <SitePicker sites={sites.data?.sites ?? []} value={siteId} onChange={(id) => show({ siteId: id })} />
        <button type="button" onClick={downloadCsv} disabled={download.running} data-testid="attendance-csv">
          Скачать CSV
        </button>
        <Progress active={download.running}>Готовится файл…</Progress>
      </div>
      <ErrorBanner message={sites.error} onRetry={sites.reload} />
      <ErrorBanner message={download.error} />
      <ErrorBanner message={report.error} onRetry={report.reload} />
      <Progress active={report.loading} />
      {report.data && (
        <>
          <p className="banner-info">
            {report.data.notice} Время показано в зоне {report.data.timezone}.
          </p>
          <AttendanceSummaryLine summary={report.data.summary} />
          <AttendanceTable rows={report.data.rows} />
        </>
      )}
    </section>
  );
}
