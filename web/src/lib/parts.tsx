// Small pieces every screen uses.
import type { ReactNode } from 'react';
import type { Site } from '../api/types';
import { statusTone } from './labels';
import { cameraHash } from './cameras';

/** A failure to show: the server's message, with a way to try again. */
export function ErrorBanner({ message, onRetry }: { message: string | null; onRetry?: () => void }) {
  if (!message) return null;
  return (
    <div className="banner-error" role="alert">
      {message}
      {onRetry && (
        <>
          {' '}
          <button type="button" className="secondary" onClick={onRetry}>
            Повторить
          </button>
        </>
      )}
    </div>
  );
}

/** Shown while a request runs. */
export function Progress({ active, children = 'Загрузка…' }: { active: boolean; children?: ReactNode }) {
  if (!active) return null;
  return (
    <p className="progress" role="status">
      {children}
    </p>
  );
}

/** A status code shown as a coloured label. */
export function StatusBadge({ code, label }: { code: string; label: string }) {
  const tone = statusTone(code);
  return <span className={`badge${tone ? ` ${tone}` : ''}`} data-status={code}>{label}</span>;
}

/** The site picker: every site, or all of them. */
export function SitePicker({
  sites,
  value,
  onChange,
  label = 'Объект',
}: {
  sites: readonly Site[];
  value: string;
  onChange: (siteId: string) => void;
  label?: string;
}) {
  return (
    <label>
      {label}
      <select value={value} onChange={(e) => onChange(e.target.value)} data-testid="site-picker">
        <option value="">Все объекты</option>
        {sites.map((site) => (
          <option key={site.id} value={site.id}>
            {site.name}
          </option>
        ))}
      </select>
    </label>
  );
}

/** The name of a site by id, or the id itself when it is unknown. */
export function siteName(sites: readonly Site[] | null | undefined, siteId: string): string {
  return sites?.find((site) => site.id === siteId)?.name ?? siteId;
}

/** The one row of a table that has nothing to list. */
export function EmptyRow({ columns, children }: { columns: number; children: ReactNode }) {
  return (
    <tr>
      <td colSpan={columns} className="muted">
        {children}
      </td>
    </tr>
  );
}

/**
 * A wide table's own scrolling box: on a narrow screen the table scrolls
 * sideways inside it while the page keeps its width. Focusable and named so
 * that a keyboard can scroll it too.
 */
export function TableScroll({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="table-scroll" role="region" aria-label={label} tabIndex={0}>
      {children}
    </div>
  );
}

/** A camera's name as a link to its page; `nav` names the link for the review queue's arrow keys. */
export function CameraLink({ cameraId, children, nav }: { cameraId: string; children: ReactNode; nav?: string }) {
  return (
    <a href={cameraHash(cameraId)} data-testid="camera-link" data-nav={nav}>
      {children}
    </a>
  );
}
