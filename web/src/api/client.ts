// The one way the console talks to the server: JSON in and out, same origin.
// Every answer outside 2xx becomes an ApiError carrying the server's error
// envelope, so that callers always have a message to show.

/** The failure of one API call: HTTP status, the envelope's code and message. */
export class ApiError extends Error {
  readonly status: number;
  readonly code: string;

  constructor(status: number, code: string, message: string) {
    super(message);
    this.name = 'ApiError';
    this.status = status;
    this.code = code;
  }
}

/** Query parameters; empty and undefined values are left out. */
export type Query = Record<string, string | number | boolean | undefined | null>;

const kApiRoot = '/api/v1';

/** Builds the same-origin address of an API path with its query. */
export function apiUrl(path: string, query: Query = {}): string {
  const params = new URLSearchParams();
  for (const [name, value] of Object.entries(query)) {
    if (value === undefined || value === null || value === '') continue;
    params.append(name, String(value));
  }
  const search = params.toString();
  return kApiRoot + path + (search ? `?${search}` : '');
}

/** Reads the error envelope of a failed answer, or describes what came instead. */
async function errorFrom(response: Response): Promise<ApiError> {
  const text = await response.text().catch(() => '');
  try {
    const envelope = JSON.parse(text) as { error?: { code?: unknown; message?: unknown } };
    const error = envelope?.error;
    if (error && typeof error.code === 'string' && typeof error.message === 'string') {
      return new ApiError(response.status, error.code, error.message);
    }
  } catch {
    // Not JSON: described below.
  }
  const detail = text.trim() || response.statusText;
  return new ApiError(response.status, 'unexpected_response', `Сервер ответил ${response.status}: ${detail}`);
}

/** Sends one request and reads its JSON answer. */
async function send<T>(method: 'GET' | 'POST', url: string, body?: unknown): Promise<T> {
  let response: Response;
  try {
    response = await fetch(url, {
      method,
      headers: body === undefined ? { Accept: 'application/json' } : { Accept: 'application/json', 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      credentials: 'same-origin',
    });
  } catch (cause) {
    throw new ApiError(0, 'network_error', `Сервер недоступен: ${cause instanceof Error ? cause.message : String(cause)}`);
  }
  if (!response.ok) throw await errorFrom(response);
  const text = await response.text();
  try {
    return JSON.parse(text) as T;
  } catch {
    throw new ApiError(response.status, 'invalid_answer', 'Сервер прислал ответ, который не является JSON');
  }
}

/** GET of an API path; the answer's JSON. */
export function apiGet<T>(path: string, query: Query = {}): Promise<T> {
  return send<T>('GET', apiUrl(path, query));
}

/** POST of a JSON body to an API path; the answer's JSON. */
export function apiPost<T>(path: string, body: unknown): Promise<T> {
  return send<T>('POST', apiUrl(path), body);
}

/**
 * Fetches a download (CSV) and hands it to the browser as a file. Failures
 * arrive as the JSON envelope and become an ApiError like any other call.
 */
export async function apiDownload(path: string, query: Query, fileName: string): Promise<void> {
  let response: Response;
  try {
    response = await fetch(apiUrl(path, query), { credentials: 'same-origin' });
  } catch (cause) {
    throw new ApiError(0, 'network_error', `Сервер недоступен: ${cause instanceof Error ? cause.message : String(cause)}`);
  }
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

/** The message to show for any thrown value. */
export function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  return String(error);
}
