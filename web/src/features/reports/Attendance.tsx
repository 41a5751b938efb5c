import type { ScreenProps } from '../../app/routes';
import { apiGet } from '../../api/client';
import { useDownload } from '../../api/useDownload';
import { useLoad } from '../../api/useLoad';
import { ErrorBanner, Progress, SitePicker } from '../../lib/parts';
import { kDemoDay, reportDateProblem } from '../../lib/demoTime';
import { formatHash } from '../../lib/hashRoute';
import { AttendanceSummaryLine, AttendanceTable } from './AttendanceTable';
import DateField from './DateField';
import { useShared } from '../../api/sharedResource';
import { bootstrapResource } from '../../lib/resources';

export default function Attendance({ query }: ScreenProps) {
  const asked = query.get('date') || kDemoDay;
  // A date the demo cannot hold (written into the address by hand) is not sent.
  const dateProblem = reportDateProblem(asked);
  const date = dateProblem ? kDemoDay : asked;
  const siteId = query.get('siteId') ?? '';
  const sites = useShared(bootstrapResource);
  const report = useLoad(() => apiGet('/attendance', { query: { date, siteId } }), `${date}|${siteId}`);
  const download = useDownload();

  const show = (change: { date?: string; siteId?: string }) => {
    window.location.hash = formatHash('/attendance', { date, siteId, ...change });
  };

  const downloadCsv = () => download.start('/attendance/export', { date, siteId }, `lumakor-demo-presence-${date}.csv`);
  const data = report.data;

  return (
    <section>
      <h1>Учёт присутствия</h1>
      <div className="toolbar">
        <DateField label="Дата" value={date} onApply={(picked) => show({ date: picked })} testId="attendance-date" />
        <SitePicker sites={sites.data?.sites ?? []} value={siteId} onChange={(id) => show({ siteId: id })} />
        <button type="button" onClick={downloadCsv} disabled={download.running} data-testid="attendance-csv">
          Скачать CSV
        </button>
        <Progress active={download.running}>Готовится файл…</Progress>
      </div>
      {dateProblem && (
        <p className="banner-error" role="alert">
          Дата «{asked}» в адресе не подходит: {dateProblem} Показан демо-день {kDemoDay}.
        </p>
      )}
      <ErrorBanner message={sites.error} onRetry={sites.reload} />
      <ErrorBanner message={download.error} />
      <ErrorBanner message={report.error} onRetry={report.reload} />
      <Progress active={report.loading} />
      {data && (report.current || report.loading) && (
        <div className={report.current ? undefined : 'stale'} aria-busy={!report.current}>
          <p className="banner-info">
            {data.notice} Время показано в зоне {data.timezone}.
          </p>
          <AttendanceSummaryLine summary={data.summary} />
          <AttendanceTable rows={data.rows} />
        </div>
      )}
    </section>
  );
}
