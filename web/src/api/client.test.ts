import { afterEach, describe, expect, it, vi } from 'vitest';
import { ApiError, apiGet, apiPost, apiUrl } from './client';

function answer(status: number, body: string, contentType = 'application/json; charset=utf-8'): Response {
  return new Response(body, { status, headers: { 'Content-Type': contentType } });
}

function stubFetch(result: Response | Error) {
  const fetchMock = vi.fn(async () => {
    if (result instanceof Error) throw result;
    return result;
  });
  vi.stubGlobal('fetch', fetchMock);
  return fetchMock;
}

async function failure(call: Promise<unknown>): Promise<ApiError> {
  const error = await call.then(
    () => null,
    (e: unknown) => e,
  );
  expect(error).toBeInstanceOf(ApiError);
  return error as ApiError;
}

afterEach(() => vi.unstubAllGlobals());

describe('apiUrl', () => {
  it('keeps the API root, leaves out empty values and encodes the rest', () => {
    expect(apiUrl('/attendance', { date: '2026-10-24', siteId: '', x: undefined, y: null })).toBe('/api/v1/attendance?date=2026-10-24');
    expect(apiUrl('/device-catalog', { q: 'a&b c', limit: 20 })).toBe('/api/v1/device-catalog?q=a%26b+c&limit=20');
    expect(apiUrl('/health')).toBe('/api/v1/health');
  });
});

describe('apiGet and apiPost', () => {
  it('reads the JSON answer of a GET', async () => {
    const fetchMock = stubFetch(answer(200, '{"status":"ok"}\n'));
    await expect(apiGet('/health')).resolves.toEqual({ status: 'ok' });
    expect(fetchMock).toHaveBeenCalledWith('/api/v1/health', expect.objectContaining({ method: 'GET' }));
  });

  it('sends a POST body as JSON with its content type', async () => {
    const fetchMock = stubFetch(answer(201, '{"id":"person-1"}\n'));
    await expect(apiPost('/people', { name: 'Анна' })).resolves.toEqual({ id: 'person-1' });
    const [, init] = fetchMock.mock.calls[0] as unknown as [string, RequestInit];
    expect(init.method).toBe('POST');
    expect(init.body).toBe('{"name":"Анна"}');
    expect((init.headers as Record<string, string>)['Content-Type']).toBe('application/json');
  });

  it.each([
    [400, '{"error":{"code":"invalid_person","message":"Name (2–100) and department (1–80) are required; role max 80 characters"}}\n', 'text', 'invalid_person', 'Name (2–100) and department (1–80) are required; role max 80 characters'],
    [503, '{"error":{"code":"catalog_unavailable","message":"Reference catalog is not installed"}}\n', 'text', 'catalog_unavailable', 'Reference catalog is not installed'],
    [404, '404 page not found\n', 'text/plain; charset=utf-8', 'unexpected_response', 'Сервер ответил 404: 404 page not found'],
    [500, '{"unexpected":true}', 'text', 'unexpected_response', 'Сервер ответил 500: {"unexpected":true}'],
    [200, '<html>', 'text/html', 'invalid_answer', 'Сервер прислал ответ, который не является JSON'],
  ])('turns a %i answer into an ApiError', async (status, body, contentType, code, message) => {
    stubFetch(answer(status, body, contentType === 'text' ? undefined : contentType));
    const error = await failure(apiGet('/anything'));
    expect([error.status, error.code, error.message]).toEqual([status, code, message]);
  });

  it('reports a server that cannot be reached', async () => {
    stubFetch(new TypeError('Failed to fetch'));
    const error = await failure(apiPost('/people', {}));
    expect([error.status, error.code, error.message]).toEqual([0, 'network_error', 'Сервер недоступен: Failed to fetch']);
  });
});
