// The attendance rows and summary, shared by the dashboard and the attendance screen.
import type { Attendance, AttendanceRow } from '../../api/types';
import { EmptyRow, StatusBadge, TableScroll } from '../../lib/parts';
import { formatMinutes, formatTime } from '../../lib/demoTime';
import { attendanceStatusLabel } from '../../lib/labels';

export function AttendanceSummaryLine({ summary }: { summary: Attendance['summary'] }) {
  return (
    <p className="attendance-summary" data-testid="attendance-summary">
      На объекте: <strong data-testid="summary-present">{summary.present}</strong> · Завершили:{' '}
      <strong data-testid="summary-completed">{summary.completed}</strong> · Требуют проверки:{' '}
      <strong data-testid="summary-needs-review">{summary.needsReview}</strong> · Всего:{' '}
      <strong data-testid="summary-total">{formatMinutes(summary.totalMinutes)}</strong>
    </p>
  );
}

export function AttendanceTable({ rows }: { rows: readonly AttendanceRow[] }) {
  return (
    <TableScroll label="Посещаемость по сотрудникам">
    <table className="grid cards" data-testid="attendance-rows">
      <thead>
        <tr>
          <th>Сотрудник</th>
          <th>Отдел</th>
          <th>Статус</th>
          <th className="number">Присутствие</th>
          <th>Первый вход</th>
          <th>Последний выход</th>
          <th>Замечания</th>
        </tr>
      </thead>
      <tbody>
        {rows.map((row) => (
          <tr key={row.personId} data-person-id={row.personId}>
            <td>
              <strong>{row.name}</strong>
            </td>
            <td data-label="Отдел">{row.department}</td>
            <td>
              <StatusBadge code={row.status} label={attendanceStatusLabel(row.status)} />
              {row.openInterval && <span className="muted"> · интервал открыт</span>}
            </td>
            <td className="number" data-label="Присутствие" data-testid="presence-minutes">
              {formatMinutes(row.presenceMinutes)}
            </td>
            <td data-label="Первый вход">{formatTime(row.firstEntry)}</td>
            <td data-label="Последний выход">{formatTime(row.lastExit)}</td>
            <td>
              {row.issues.length === 0 ? (
                <span className="muted">—</span>
              ) : (
                <ul className="issues">
                  {row.issues.map((issue) => (
                    <li key={issue}>{issue}</li>
                  ))}
                </ul>
              )}
            </td>
          </tr>
        ))}
        {rows.length === 0 && <EmptyRow columns={7}>Нет строк для выбранного дня и объекта.</EmptyRow>}
      </tbody>
    </table>
    </TableScroll>
  );
}
