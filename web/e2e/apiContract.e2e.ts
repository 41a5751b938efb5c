// Checks docs/openapi.yaml against the real server: every answer of a round
// of calls must match the schema documented for its route and status, with
// no member left undocumented.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import Ajv2020 from 'ajv/dist/2020';
import { load } from 'js-yaml';
import { describe, expect, it } from 'vitest';
import { kRepoRoot, kSampleCatalog, useConsole } from './launcher';

// Parsed YAML and JSON answers, of any shape.
// eslint-disable-next-line @typescript-eslint/no-explicit-any -- walked member by member without a fixed shape
type Json = Record<string, any>;

const openapi = load(readFileSync(join(kRepoRoot, 'docs/openapi.yaml'), 'utf8')) as Json;

/** The document's schemas as JSON Schema: references into $defs, objects closed to undocumented members. */
function asJsonSchema(node: unknown): unknown {
  if (Array.isArray(node)) return node.map(asJsonSchema);
  if (node === null || typeof node !== 'object') return node;
  const out: Json = {};
  for (const [key, value] of Object.entries(node)) {
    out[key] = key === '$ref' ? String(value).replace('#/components/schemas/', 'api#/$defs/') : asJsonSchema(value);
  }
  if (out.properties && out.additionalProperties === undefined) out.additionalProperties = false;
  return out;
}

const ajv = new Ajv2020({ strict: false, allErrors: true, validateFormats: false });
ajv.addSchema({ $id: 'api', $defs: asJsonSchema(openapi.components.schemas) as Json });

/** The JSON schema documented for one answer; a missing status falls to `default`. */
function documentedSchema(method: string, route: string, status: number): Json {
  const operation = openapi.paths[route]?.[method.toLowerCase()];
  expect(operation, `${method} ${route} is documented`).toBeDefined();
  let answer = operation.responses[String(status)] ?? operation.responses.default;
  if (answer.$ref) answer = openapi.components.responses[answer.$ref.split('/').pop()];
  return asJsonSchema(answer.content['application/json'].schema) as Json;
}

describe('the API description matches the server', () => {
  const session = useConsole({ catalog: kSampleCatalog });

  /** Calls the server and checks the answer against the document; returns the answer's JSON. */
  async function call(method: 'GET' | 'POST', route: string, path: string, status: number, body?: unknown, ifMatch?: string): Promise<Json> {
    const answer = await fetch(`${session().baseUrl}${path}`, {
      method,
      headers: { ...(body === undefined ? {} : { 'Content-Type': 'application/json' }), ...(ifMatch ? { 'If-Match': ifMatch } : {}) },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = (await answer.json()) as Json;
    expect(answer.status, `${method} ${path}: ${JSON.stringify(json).slice(0, 300)}`).toBe(status);
    const validate = ajv.compile(documentedSchema(method, route, status));
    expect(validate(json) ? [] : validate.errors, `${method} ${path}`).toEqual([]);
    return json;
  }

  it('documents every answer of a tour of the routes', async () => {
    await call('GET', '/api/v1/health', '/api/v1/health', 200);
    const view = await call('GET', '/api/v1/bootstrap', '/api/v1/bootstrap', 200);
    await call('GET', '/api/v1/bootstrap', '/api/v1/bootstrap?siteId=site-office', 200);
    await call('GET', '/api/v1/bootstrap', '/api/v1/bootstrap?siteId=nowhere', 400);
    await call('GET', '/api/v1/attendance', '/api/v1/attendance?date=2026-10-24&siteId=site-north', 200);
    await call('GET', '/api/v1/attendance', '/api/v1/attendance?date=2026-02-30', 400);
    await call('GET', '/api/v1/attendance/export', '/api/v1/attendance/export?date=24.10.2026', 400);
    await call('GET', '/api/v1/device-catalog', '/api/v1/device-catalog?brand=Brightfield&limit=2', 200);
    await call('GET', '/api/v1/device-catalog', '/api/v1/device-catalog?onvif=YES', 400);
    await call('GET', '/api/v1/device-catalog/export', '/api/v1/device-catalog/export?limit=0', 400);

    const review = '/api/v1/events/{id}/review';
    await call('POST', review, '/api/v1/events/event-exit-3/review', 200, { decision: 'confirm' });
    await call('POST', review, '/api/v1/events/event-exit-3/review', 400, { decision: 'Confirm' });
    await call('POST', review, '/api/v1/events/no-such-event/review', 404, { decision: 'dismiss' });
    await call('POST', review, '/api/v1/events/event-exit-3/review', 412, { decision: 'dismiss' }, '"pending"');
    await call('POST', review, '/api/v1/events/event-exit-3/review', 200, { decision: 'confirm' }, '"confirmed"');
    await call('POST', review, '/api/v1/events/event-exit-3/review', 400, { verdict: 'confirm' });
    await call('POST', '/api/v1/people', '/api/v1/people', 201, { name: 'Ярослава', role: '', department: 'Охрана' });
    await call('POST', '/api/v1/people', '/api/v1/people', 400, { name: 'Я', role: '', department: 'Охрана' });
    const camera = await call('POST', '/api/v1/cameras', '/api/v1/cameras', 201, { name: 'Камера', siteId: 'site-north', zone: 'Вход', resolution: '' });
    await call('POST', '/api/v1/cameras', '/api/v1/cameras', 400, { name: 'Камера', siteId: 'nowhere', zone: 'Вход', resolution: '' });

    const settingsRoute = '/api/v1/cameras/{id}/recording-settings';
    const settingsPath = `/api/v1/cameras/${camera.id}/recording-settings`;
    const settings = await call('GET', settingsRoute, settingsPath, 200);
    const seen = (await fetch(`${session().baseUrl}${settingsPath}`)).headers.get('ETag') ?? '';
    expect(seen).toMatch(/^"[0-9a-f]{16}"$/);
    await call('POST', settingsRoute, settingsPath, 200, { ...settings.settings, mode: 'motion' }, seen);
    await call('POST', settingsRoute, settingsPath, 412, { ...settings.settings, mode: 'continuous' }, seen);
    await call('POST', settingsRoute, settingsPath, 400, { ...settings.settings, version: 0 });
    await call('GET', settingsRoute, '/api/v1/cameras/no-such-camera/recording-settings', 404);
    const simulate = '/api/v1/cameras/{id}/motion/simulate';
    const sample = { point: { x: 0.5, y: 0.5 }, objectClass: 'person', confidence: 0.9, motionPercent: 5, durationMs: 1000, vegetationDetected: false };
    await call('POST', simulate, `/api/v1/cameras/${camera.id}/motion/simulate`, 200, { sample });
    await call('POST', simulate, `/api/v1/cameras/${camera.id}/motion/simulate`, 400, {});

    const list = await call('GET', '/api/v1/scenarios', '/api/v1/scenarios', 200);
    const created = await call('POST', '/api/v1/scenarios', '/api/v1/scenarios', 201, { ...list.templates[0], id: '', revision: 0 });
    await call('POST', '/api/v1/scenarios', '/api/v1/scenarios', 200, { ...created, name: 'Дым у входа' });
    await call('POST', '/api/v1/scenarios', '/api/v1/scenarios', 409, { ...created, name: 'Устаревшая правка' });
    await call('POST', '/api/v1/scenarios', '/api/v1/scenarios', 400, { ...created, revision: 2, name: '' });
    const at = '2026-10-24T14:30:00+10:00';
    const event = { id: 'e1', type: 'smoke', cameraId: created.cameraId, zone: created.zone, objectId: '', trackId: 't1', occurredAt: at, confidence: 0.95, durationSeconds: 5 };
    await call('POST', '/api/v1/scenarios/{id}/simulate', `/api/v1/scenarios/${created.id}/simulate`, 200, { revision: 2, events: [event] });
    await call('POST', '/api/v1/scenarios/{id}/simulate', '/api/v1/scenarios/no-such/simulate', 404, { revision: 1, events: [] });
    await call('POST', '/api/v1/scenarios/{id}/archive', `/api/v1/scenarios/${created.id}/archive`, 200, { revision: 2 });
    await call('POST', '/api/v1/scenarios/{id}/restore', `/api/v1/scenarios/${created.id}/restore`, 200, { revision: 2 });
    await call('GET', '/api/v1/scenarios', '/api/v1/scenarios', 200);
    await call('GET', '/api/v1/audit', '/api/v1/audit', 200);
    expect(view.capabilities).toHaveLength(10);
  });
});
