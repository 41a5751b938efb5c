import { afterEach, describe, expect, expectTypeOf, it, vi } from 'vitest';
import { ApiError, apiGet, apiGetTagged, apiPost, apiPostTagged, apiUrl, messageOf, refusedPrecondition, type Answer, type Refused } from './client';
import type { components } from './schema';

function answer(status: number, body: string, contentType = 'application/json; charset=utf-8', tag?: string): Response {
  return new Response(body, { status, headers: { 'Content-Type': contentType, ...(tag ? { ETag: tag } : {}) } });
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
    expect(apiUrl('/attendance', { query: { date: '2026-10-24', siteId: '', x: undefined, y: null } })).toBe('/api/v1/attendance?date=2026-10-24');
    expect(apiUrl('/device-catalog', { query: { q: 'a&b c', limit: 20 } })).toBe('/api/v1/device-catalog?q=a%26b+c&limit=20');
    expect(apiUrl('/health')).toBe('/api/v1/health');
  });

  it('fills in a route placeholder, encoded as one segment', () => {
    expect(apiUrl('/events/{id}/review', { path: { id: 'event/1 ä' } })).toBe('/api/v1/events/event%2F1%20%C3%A4/review');
    expect(() => apiUrl('/events/{id}/review', {})).toThrow('{id}');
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
    await expect(apiPost('/people', { name: 'Анна', department: 'Охрана' })).resolves.toEqual({ id: 'person-1' });
    const [, init] = fetchMock.mock.calls[0] as unknown as [string, RequestInit];
    expect(init.method).toBe('POST');
    expect(init.body).toBe('{"name":"Анна","department":"Охрана"}');
    expect((init.headers as Record<string, string>)['Content-Type']).toBe('application/json');
  });

  it.each([
    [400, '{"error":{"code":"invalid_person","message":"Name (2–100) and department (1–80) are required; role max 80 characters"}}\n', 'text', 'invalid_person', 'Name (2–100) and department (1–80) are required; role max 80 characters'],
    [503, '{"error":{"code":"catalog_unavailable","message":"Reference catalog is not installed"}}\n', 'text', 'catalog_unavailable', 'Reference catalog is not installed'],
    [404, '404 page not found\n', 'text/plain; charset=utf-8', 'unexpected_response', 'Сервер ответил 404: 404 page not found'],
    [502, '<html><head><title>502 Bad Gateway</title></head><body><h1>502 Bad Gateway</h1><hr>nginx</body></html>', 'text/html', 'unexpected_response', 'Сервер ответил 502: 502 Bad Gateway'],
    [500, '{"unexpected":true}', 'text', 'unexpected_response', 'Сервер ответил 500: {"unexpected":true}'],
    [200, '<html>', 'text/html', 'invalid_answer', 'Сервер прислал ответ, который не является JSON'],
  ])('turns a %i answer into an ApiError', async (status, body, contentType, code, message) => {
    stubFetch(answer(status, body, contentType === 'text' ? undefined : contentType));
    const error = await failure(apiGet('/health'));
    expect([error.status, error.code, error.message]).toEqual([status, code, message]);
  });

  it('reads the entity tag of an answer and sends it back as If-Match', async () => {
    stubFetch(answer(200, '{"cameraId":"c1"}', undefined, '"0123456789abcdef"'));
    await expect(apiGetTagged('/cameras/{id}/recording-settings', { path: { id: 'c1' } })).resolves.toEqual({
      answer: { cameraId: 'c1' },
      tag: '"0123456789abcdef"',
    });
    const fetchMock = stubFetch(answer(200, '{"cameraId":"c1"}', undefined, '"fedcba9876543210"'));
    const saved = await apiPostTagged('/cameras/{id}/recording-settings', {} as never, { path: { id: 'c1' }, ifMatch: '"0123456789abcdef"' });
    expect(saved.tag).toBe('"fedcba9876543210"');
    const [, init] = fetchMock.mock.calls[0] as unknown as [string, RequestInit];
    expect((init.headers as Record<string, string>)['If-Match']).toBe('"0123456789abcdef"');
    // Without a tag, no precondition is sent.
    const plain = stubFetch(answer(200, '{}'));
    await apiPost('/events/{id}/review', { decision: 'confirm' }, { path: { id: 'e1' } });
    expect((plain.mock.calls[0] as unknown as [string, RequestInit])[1].headers).not.toHaveProperty('If-Match');
  });

  it('gives the record as it is now with a refused precondition', async () => {
    stubFetch(answer(412, '{"error":{"code":"review_changed","message":"The event was reviewed since it was read"},"event":{"id":"e1","reviewStatus":"dismissed"}}', undefined, '"dismissed"'));
    const error = await failure(apiPost('/events/{id}/review', { decision: 'confirm' }, { path: { id: 'e1' }, ifMatch: '"pending"' }));
    const refused = refusedPrecondition(error, '/events/{id}/review');
    expect(refused?.tag).toBe('"dismissed"');
    expect(refused?.answer.event).toEqual({ id: 'e1', reviewStatus: 'dismissed' });
    expect(error.text).toBe('Событие уже проверено в другом месте: решение не применено.');
    expect(refusedPrecondition(new ApiError(409, 'scenario_revision_conflict', 'x'), '/scenarios')).toBeNull();
    expectTypeOf<Refused<'/cameras/{id}/recording-settings'>>().toEqualTypeOf<components['schemas']['SettingsConflict']>();
  });

  it('reports a server that cannot be reached', async () => {
    stubFetch(new TypeError('Failed to fetch'));
    const error = await failure(apiPost('/people', { name: '', department: '' }));
    expect([error.status, error.code, error.message]).toEqual([0, 'network_error', 'Сервер недоступен: Failed to fetch']);
  });
});

describe('messageOf', () => {
  it.each([
    // English texts of the API become the console's Russian sentence for the code.
    [new ApiError(400, 'site_not_found', 'Site not found'), 'Такого объекта нет.'],
    [new ApiError(400, 'invalid_date', 'Date must be YYYY-MM-DD'), 'Дата должна быть записана как ГГГГ-ММ-ДД и существовать в календаре.'],
    // A Russian explanation from the server names the field: it is kept.
    [new ApiError(400, 'invalid_recording_settings', 'Допускается не более 8 зон'), 'Допускается не более 8 зон'],
    // Unknown codes and pages that are not the envelope get a short sentence with the status.
    [new ApiError(418, 'teapot', 'I am a teapot'), 'Сервер отказал в запросе (ошибка 418).'],
    [new ApiError(502, 'unexpected_response', 'Сервер ответил 502: 502 Bad Gateway'), 'Сервер не смог выполнить запрос (ошибка 502). Попробуйте позже.'],
    [new ApiError(0, 'network_error', 'Сервер недоступен: Failed to fetch'), 'Сервер недоступен. Проверьте, что демо-сервер запущен, и повторите.'],
    [new Error('plain'), 'plain'],
  ])('%s', (error, text) => {
    expect(messageOf(error)).toBe(text);
  });

  it('has a Russian sentence for every code the API documents', () => {
    const documented = [
      'host_not_allowed', 'origin_not_allowed', 'cross_site_request', 'header_not_allowed', 'origin_required', 'tenant_not_supported',
      'method_not_allowed', 'json_required', 'body_too_large', 'invalid_json', 'route_not_found', 'invalid_date', 'site_not_found',
      'event_not_found', 'invalid_decision', 'invalid_person', 'invalid_camera', 'invalid_catalog_filter', 'catalog_unavailable',
      'persistence_failed', 'camera_not_found', 'invalid_recording_settings', 'invalid_motion_sample', 'invalid_scenario',
      'scenario_limit', 'scenario_not_found', 'scenario_revision_conflict', 'recording_settings_changed', 'review_changed',
    ];
    for (const code of documented) expect(messageOf(new ApiError(400, code, 'English text')), code).toMatch(/[А-Яа-я]/);
  });
});

describe('route types', () => {
  it('take the answer type from the API description', () => {
    expectTypeOf<Answer<'/bootstrap'>>().toEqualTypeOf<components['schemas']['Bootstrap']>();
    expectTypeOf<Answer<'/events/{id}/review', 'post'>>().toEqualTypeOf<components['schemas']['ReviewAnswer']>();
    expectTypeOf<Answer<'/people', 'post'>>().toEqualTypeOf<components['schemas']['Person']>();
  });
});
