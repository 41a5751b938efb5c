import { useEffect, useRef, useState, type MouseEvent } from 'react';
import { routes } from './routes';
import { matchPath, parseHash } from '../lib/hashRoute';
import { requestQueueFocus, usePendingCount } from '../features/review/reviewQueue';
import ThemeSwitch from './ThemeSwitch';
import { acceptHashChange } from '../lib/leaveGuard';
import './app.css';

/** The notice that every screen carries: nothing here is real. */
export const kFictionalDataNotice =
  'Демонстрационный режим: все данные вымышленные. Нет живого видео, распознавания лиц и авторизации.';

function useHash(): string {
  const [hash, setHash] = useState(window.location.hash);
  useEffect(() => {
    // A screen with unsaved edits may keep the operator (see leaveGuard).
    const onChange = () => acceptHashChange() && setHash(window.location.hash);
    window.addEventListener('hashchange', onChange);
    return () => window.removeEventListener('hashchange', onChange);
  }, []);
  return hash;
}

/**
 * Moves focus to the new screen's heading when the operator goes to another
 * screen (not on the first load, and not when only the screen's parameters
 * change), so a screen reader announces where they are and Tab starts there.
 */
function useFocusOnNavigation(path: string) {
  const previous = useRef(path);
  useEffect(() => {
    if (previous.current === path) return;
    previous.current = path;
    const frame = requestAnimationFrame(() => {
      // A screen that has put the focus somewhere of its own (the review queue's first event) keeps it there.
      const active = document.activeElement;
      if (active && active !== document.getElementById('main') && document.getElementById('main')?.contains(active)) return;
      const heading = document.querySelector<HTMLElement>('main h1');
      if (!heading) return;
      heading.tabIndex = -1;
      heading.focus();
    });
    return () => cancelAnimationFrame(frame);
  }, [path]);
}

/** The layout: the skip link, the notice, the navigation built from the route table, the current screen. */
export default function App() {
  const location = parseHash(useHash());
  const pending = usePendingCount();
  const [menuOpen, setMenuOpen] = useState(false);
  let current = null;
  for (const route of routes) {
    const params = matchPath(route.path, location.path);
    if (params) {
      current = { route, params };
      break;
    }
  }
  const title = current ? current.route.title : 'Нет такого экрана';
  useEffect(() => {
    document.title = `${pending ? `(${pending}) ` : ''}${title} · lumaKor демо`;
  }, [title, pending]);
  useFocusOnNavigation(location.path);
  // A small screen's menu closes once the operator has chosen where to go.
  useEffect(() => setMenuOpen(false), [location.path]);

  return (
    <div className="app">
      <a className="skip-link" href="#main" onClick={skipToMain}>
        Перейти к содержимому
      </a>
      <header className="app-header">
        <div className="app-bar">
          <div className="app-brand">lumaKor · демо-консоль</div>
          {pending !== null && (
            <a href="#/" className={`queue-count${pending > 0 ? ' waiting' : ''}`} data-testid="header-pending" onClick={requestQueueFocus}>
              На проверке: <strong>{pending}</strong>
            </a>
          )}
          <ThemeSwitch />
          <button
            type="button"
            className="nav-toggle secondary"
            aria-expanded={menuOpen}
            aria-controls="app-nav"
            onClick={() => setMenuOpen((open) => !open)}
          >
            Меню
          </button>
        </div>
        <p className="fictional-notice" data-testid="fictional-notice">
          {kFictionalDataNotice}
        </p>
        <nav id="app-nav" className={`app-nav${menuOpen ? ' open' : ''}`} aria-label="Разделы консоли">
          {/* A route with a placeholder (a camera's page) is opened from its screen, not from here. */}
          {routes
            .filter((route) => !route.path.includes(':'))
            .map((route) => (
              <a
                key={route.path}
                href={`#${route.path}`}
                className={current?.route === route ? 'active' : undefined}
                aria-current={current?.route === route ? 'page' : undefined}
              >
                {route.title}
              </a>
            ))}
        </nav>
      </header>
      <main className="app-main" id="main" tabIndex={-1}>
        {current ? (
          <current.route.component key={current.route.path} params={current.params} query={location.params} />
        ) : (
          <section>
            <h1>Нет такого экрана</h1>
            <p>
              Адрес <code>{location.path}</code> не найден. <a href="#/">На обзор</a>
            </p>
          </section>
        )}
      </main>
    </div>
  );
}

/** The skip link moves focus into the screen without touching the hash, which holds the route. */
function skipToMain(e: MouseEvent) {
  e.preventDefault();
  const heading = document.querySelector<HTMLElement>('main h1');
  const target = heading ?? document.getElementById('main');
  if (heading) heading.tabIndex = -1;
  target?.focus();
  target?.scrollIntoView({ block: 'start' });
}
