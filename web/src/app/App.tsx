import { useEffect, useState } from 'react';
import { routes } from './routes';
import { matchPath, parseHash } from '../lib/hashRoute';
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

/** The layout: the notice, the navigation built from the route table, the current screen. */
export default function App() {
  const location = parseHash(useHash());
  let current = null;
  for (const route of routes) {
    const params = matchPath(route.path, location.path);
    if (params) {
      current = { route, params };
      break;
    }
  }
  useEffect(() => {
    document.title = `${current ? current.route.title : 'Нет такого экрана'} · lumaKor демо`;
  }, [current?.route.title]);

  return (
    <div className="app">
      <header className="app-header">
        <div className="app-brand">lumaKor · демо-консоль</div>
        <p className="fictional-notice" role="note" data-testid="fictional-notice">
          {kFictionalDataNotice}
        </p>
        <nav className="app-nav">
          {/* A route with a placeholder (a camera's page) is opened from its screen, not from here. */}
          {routes.filter((route) => !route.path.includes(':')).map((route) => (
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
      <main className="app-main">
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
