// The one way the console talks to the server: JSON in and out, same origin.
// Routes, their parameters, bodies and answers are typed by the `paths` that
// `npm run gen:api` generates from docs/openapi.yaml, so an answer's type
// comes from the API's description, never from the caller. Every answer
// outside 2xx becomes an ApiError carrying the server's error envelope.
import type { paths } from './schema';
import { refusalText } from './refusals';

/**
 * The failure of one API call: HTTP status, the envelope's code and message
 * (as sent), and for a refused precondition (412) the whole answer, which
 * holds the record as it is now, with that record's entity tag.
 */
export class ApiError extends Error {
  readonly status: number;
  readonly code: string;
  /** The failed answer's JSON when it was the envelope; null otherwise. */
  readonly answer: unknown;
  /** The failed answer's entity tag (ETag), null when it had none. */
  readonly tag: string | null;

  constructor(status: number, code: string, message: string, answer: unknown = null, tag: string | null = null) {
    super(message);
    this.name = 'ApiError';
    this.status = status;
    this.code = code;
    this.answer = answer;
    this.tag = tag;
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
  ([QueryOf<O>] extends [never] ? { query?: undefined } : { query?: QueryOf<O> }) &
  (HeadersOf<O> extends { 'If-Match'?: unknown } ? { ifMatch?: string | null } : { ifMatch?: undefined });
type HeadersOf<O> = O extends { parameters: { header?: infer H } } ? NonNullable<H> : never;
/** The options argument: required when the route has placeholders. */
type CallArgs<O> = [PathParamsOf<O>] extends [never] ? [options?: CallOptions<O>] : [options: CallOptions<O>];

/** Query values as any route takes them; empty and undefined values are left out. */
type LooseQuery = Record<string, string | number | boolean | undefined | null>;

type UrlOptions = { path?: unknown; query?: unknown; ifMatch?: string | null } | undefined;

/** The answer of a refused precondition (412) of a route: the envelope beside the record as it is now. */
export type Refused<R extends string> = Operation<R, 'post'> extends { responses: { 412: infer C } } ? JsonOf<C> : never;

/** A JSON answer with its entity tag (the ETag header), to send back as If-Match with a later change. */
export interface Tagged<T> {
  answer: T;
  tag: string | null;
}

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
      return new ApiError(response.status, error.code, error.message, envelope, response.headers.get('ETag'));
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

/** Sends one request and reads its JSON answer and entity tag. */
async function send(method: 'GET' | 'POST', route: string, options: UrlOptions, body?: unknown): Promise<Tagged<unknown>> {
  const headers: Record<string, string> = { Accept: 'application/json' };
  if (body !== undefined) headers['Content-Type'] = 'application/json';
  if (options?.ifMatch) headers['If-Match'] = options.ifMatch;
  const response = await fetchOrFail(apiUrl(route, options), {
    method,
    headers,
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!response.ok) throw await errorFrom(response);
  const text = await response.text();
  try {
    return { answer: JSON.parse(text), tag: response.headers.get('ETag') };
  } catch {
    throw new ApiError(response.status, 'invalid_answer', 'Сервер прислал ответ, который не является JSON');
  }
}

/** GET of a route; the answer's JSON, typed as the description documents it. */
export async function apiGet<R extends GetRoute>(route: R, ...[options]: CallArgs<Operation<R, 'get'>>): Promise<Answer<R>> {
  return (await send('GET', route, options as UrlOptions)).answer as Answer<R>;
}

/** GET of a route with the answer's entity tag. */
export function apiGetTagged<R extends GetRoute>(route: R, ...[options]: CallArgs<Operation<R, 'get'>>): Promise<Tagged<Answer<R>>> {
  return send('GET', route, options as UrlOptions) as Promise<Tagged<Answer<R>>>;
}

/** POST of a JSON body to a route; the answer's JSON. `ifMatch` makes the change conditional. */
export async function apiPost<R extends PostRoute>(
  route: R,
  body: Body<R>,
  ...[options]: CallArgs<Operation<R, 'post'>>
): Promise<Answer<R, 'post'>> {
  return (await send('POST', route, options as UrlOptions, body)).answer as Answer<R, 'post'>;
}

/** POST of a JSON body with the answer's entity tag. */
export function apiPostTagged<R extends PostRoute>(
  route: R,
  body: Body<R>,
  ...[options]: CallArgs<Operation<R, 'post'>>
): Promise<Tagged<Answer<R, 'post'>>> {
  return send('POST', route, options as UrlOptions, body) as Promise<Tagged<Answer<R, 'post'>>>;
}

/**
 * The answer of a change refused by its precondition (412): the record as it
 * is now, with its tag; null for any other failure.
 */
export function refusedPrecondition<R extends PostRoute>(error: unknown, _route: R): Tagged<Refused<R>> | null {
  if (!(error instanceof ApiError) || error.status !== 412 || error.answer === null) return null;
  return { answer: error.answer as Refused<R>, tag: error.tag };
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
