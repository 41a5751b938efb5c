// The one way the console talks to the server: JSON in and out, same origin.
// Routes, their parameters, bodies and answers are typed by the `paths` that
// `npm run gen:api` generates from docs/openapi.yaml, so an answer's type
// comes from the API's description, never from the caller. Every answer
// outside 2xx becomes an ApiError carrying the server's error envelope.
import type { paths } from './schema';
import { refusalText } from './refusals';

/** The failure of one API call: HTTP status, the envelope's code and message (as sent). */
export class ApiError extends Error {
  readonly status: number;
  readonly code: string;

  constructor(status: number, code: string, message: string) {
    super(message);
    this.name = 'ApiError';
    this.status = status;
    this.code = code;
  }

  /** What the operator reads: a Russian sentence chosen by the code. */
  get text(): string {
    return refusalText(this.status, this.code, this.message);
  }
}

const kApiRoot = '/api/v1';
type Root = typeof kApiRoot;
type Method = 'get' | 'post';

/** A route's path below /api/v1, with `{name}` placeholders as the description writes them. */
type RouteOf<K> = K extends `${Root}${infer Rest}` ? Rest : never;
/** The routes that answer a method. */
export type RoutesWith<M extends Method> = {
  [K in keyof paths]: paths[K] extends Record<M, object> ? RouteOf<K> : never;
}[keyof paths];
export type GetRoute = RoutesWith<'get'>;
export type PostRoute = RoutesWith<'post'>;

/** The operation behind a route and method. */
type Operation<R extends string, M extends Method> = `${Root}${R}` extends keyof paths
  ? paths[`${Root}${R}`] extends Record<M, infer O>
    ? O
    : never
  : never;

type JsonOf<C> = C extends { content: { 'application/json': infer J } } ? J : never;
type AnswerOf<O> = O extends { responses: infer R }
  ? 200 extends keyof R
    ? JsonOf<R[200]>
    : 201 extends keyof R
      ? JsonOf<R[201]>
      : never
  : never;
type BodyOf<O> = O extends { requestBody?: infer B } ? JsonOf<NonNullable<B>> : never;
type QueryOf<O> = O extends { parameters: { query?: infer Q } } ? NonNullable<Q> : never;
type PathParamsOf<O> = O extends { parameters: { path: infer P } } ? P : never;

/** The JSON answer of a route. */
export type Answer<R extends string, M extends Method = 'get'> = AnswerOf<Operation<R, M>>;
/** The JSON body a route takes. */
export type Body<R extends string> = BodyOf<Operation<R, 'post'>>;
/** The query parameters a route takes. */
export type RouteQuery<R extends string, M extends Method = 'get'> = QueryOf<Operation<R, M>>;

/** Where a call goes: the values of the route's placeholders, and its query. */
type CallOptions<O> = ([PathParamsOf<O>] extends [never] ? { path?: undefined } : { path: PathParamsOf<O> }) &
  ([QueryOf<O>] extends [never] ? { query?: undefined } : { query?: QueryOf<O> });
/** The options argument: required when the route has placeholders. */
type CallArgs<O> = [PathParamsOf<O>] extends [never] ? [options?: CallOptions<O>] : [options: CallOptions<O>];

/** Query values as any route takes them; empty and undefined values are left out. */
type LooseQuery = Record<string, string | number | boolean | undefined | null>;

type UrlOptions = { path?: unknown; query?: unknown } | undefined;

/** Builds the same-origin address of a route with its placeholders filled in and its query. */
export function apiUrl(route: string, options: { path?: unknown; query?: unknown } = {}): string {
  const filled = route.replace(/\{(\w+)\}/g, (_, name: string) => {
    const value = (options.path as Record<string, unknown> | undefined)?.[name];
    if (value === undefined || value === null || value === '') throw new Error(`apiUrl: no value for {${name}} in ${route}`);
    return encodeURIComponent(String(value));
  });
  const params = new URLSearchParams();
  for (const [name, value] of Object.entries((options.query ?? {}) as LooseQuery)) {
    if (value === undefined || value === null || value === '') continue;
    params.append(name, String(value));
  }
  const search = params.toString();
  return kApiRoot + filled + (search ? `?${search}` : '');
}

/** The length of an error page kept for a message: enough for a status line, never a whole page. */
const kDetailLimit = 120;

/** Reads the error envelope of a failed answer, or describes briefly what came instead. */
async function errorFrom(response: Response): Promise<ApiError> {
  const text = await response.text().catch(() => '');
  try {
    const envelope = JSON.parse(text) as { error?: { code?: unknown; message?: unknown } };
    const error = envelope?.error;
    if (error && typeof error.code === 'string' && typeof error.message === 'string') {
      return new ApiError(response.status, error.code, error.message);
    }
  } catch {
    // Not JSON (a proxy's error page, say): described below.
  }
  // An HTML page is reduced to its title or first words, never shown whole.
  const title = /<title[^>]*>([^<]*)<\/title>/i.exec(text)?.[1];
  const plain = (title ?? text.replace(/<[^>]*>/g, ' ')).replace(/\s+/g, ' ').trim();
  const detail = (plain || response.statusText).slice(0, kDetailLimit);
  return new ApiError(response.status, 'unexpected_response', `Сервер ответил ${response.status}${detail ? `: ${detail}` : ''}`);
}

async function fetchOrFail(url: string, init: RequestInit): Promise<Response> {
  try {
    return await fetch(url, { ...init, credentials: 'same-origin' });
  } catch (cause) {
    throw new ApiError(0, 'network_error', `Сервер недоступен: ${cause instanceof Error ? cause.message : String(cause)}`);
  }
}

/** Sends one request and reads its JSON answer. */
async function send(method: 'GET' | 'POST', url: string, body?: unknown): Promise<unknown> {
  const response = await fetchOrFail(url, {
    method,
    headers: body === undefined ? { Accept: 'application/json' } : { Accept: 'application/json', 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!response.ok) throw await errorFrom(response);
  const text = await response.text();
  try {
    return JSON.parse(text);
  } catch {
    throw new ApiError(response.status, 'invalid_answer', 'Сервер прислал ответ, который не является JSON');
  }
}

/** GET of a route; the answer's JSON, typed as the description documents it. */
export function apiGet<R extends GetRoute>(route: R, ...[options]: CallArgs<Operation<R, 'get'>>): Promise<Answer<R>> {
  return send('GET', apiUrl(route, options as UrlOptions)) as Promise<Answer<R>>;
}

/** POST of a JSON body to a route; the answer's JSON. */
export function apiPost<R extends PostRoute>(
  route: R,
  body: Body<R>,
  ...[options]: CallArgs<Operation<R, 'post'>>
): Promise<Answer<R, 'post'>> {
  return send('POST', apiUrl(route, options as UrlOptions), body) as Promise<Answer<R, 'post'>>;
}

/** The CSV downloads: routes whose answer is a file rather than JSON. */
export type DownloadRoute = '/attendance/export' | '/device-catalog/export';

/**
 * Fetches a download (CSV) and hands it to the browser as a file. Failures
 * arrive as the JSON envelope and become an ApiError like any other call.
 */
export async function apiDownload<R extends DownloadRoute>(route: R, query: RouteQuery<R>, fileName: string): Promise<void> {
  const response = await fetchOrFail(apiUrl(route, { query }), {});
  if (!response.ok) throw await errorFrom(response);
  const blob = await response.blob();
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = fileName;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10_000);
}

/** The message to show the operator for any thrown value, in Russian for the server's refusals. */
export function messageOf(error: unknown): string {
  if (error instanceof ApiError) return error.text;
  if (error instanceof Error) return error.message;
  return String(error);
}
