// Hash routes (`#/attendance?date=2026-10-24`): the server has no index
// fallback, so the page is always index.html and the screen lives in the hash.

/** A hash split into its path and query parameters. */
export interface HashLocation {
  path: string;
  params: URLSearchParams;
}

/** Reads a location hash such as "#/catalog?q=dome"; an empty hash is "/". */
export function parseHash(hash: string): HashLocation {
  const body = hash.startsWith('#') ? hash.slice(1) : hash;
  const question = body.indexOf('?');
  const rawPath = question < 0 ? body : body.slice(0, question);
  const path = rawPath === '' ? '/' : rawPath.startsWith('/') ? rawPath : `/${rawPath}`;
  return { path, params: new URLSearchParams(question < 0 ? '' : body.slice(question + 1)) };
}

/** Writes a hash from a path and parameters; empty parameters are left out. */
export function formatHash(path: string, params: Record<string, string | undefined> = {}): string {
  const search = new URLSearchParams();
  for (const [name, value] of Object.entries(params)) {
    if (value !== undefined && value !== '') search.append(name, value);
  }
  const query = search.toString();
  return `#${path}${query ? `?${query}` : ''}`;
}

/**
 * Matches a path against a pattern whose segments may be `:name`
 * placeholders; the decoded placeholder values, or null when it does not match.
 */
export function matchPath(pattern: string, path: string): Record<string, string> | null {
  const want = pattern.split('/').filter(Boolean);
  const have = path.split('/').filter(Boolean);
  if (want.length !== have.length) return null;
  const values: Record<string, string> = {};
  for (let i = 0; i < want.length; i++) {
    if (want[i].startsWith(':')) {
      try {
        values[want[i].slice(1)] = decodeURIComponent(have[i]);
      } catch {
        return null;
      }
    } else if (want[i] !== have[i]) {
      return null;
    }
  }
  return values;
}
