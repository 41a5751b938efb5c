// The server's resources that several screens show, each read once for all
// of them (see api/sharedResource.ts).
import { apiGet } from '../api/client';
import { sharedResource, type SharedResource } from '../api/sharedResource';
import type { Attendance, Bootstrap } from '../api/types';
import type { components } from '../api/schema';

/** How often what the operator watches (the review queue, the events) is read again. */
export const kQueuePollMs = 3_000;

/** How often lists that change rarely (scenarios, recording settings) are read again while shown. */
export const kSlowPollMs = 10_000;

/** Sites, cameras, people, events and the capability list, for every site: the header, the dashboard, a camera's page. */
export const bootstrapResource: SharedResource<Bootstrap> = sharedResource(() => apiGet('/bootstrap'), kQueuePollMs);

/** Scenarios, the archive, runs and templates: the scenario screen and a camera's page. */
export const scenariosResource: SharedResource<components['schemas']['ScenarioList']> = sharedResource(
  () => apiGet('/scenarios'),
  kSlowPollMs,
);

const attendanceBySite = new Map<string, SharedResource<Attendance>>();

/** The demo day's attendance of one site, re-read with the review queue (a review changes it). */
export function siteAttendanceResource(siteId: string, date: string): SharedResource<Attendance> {
  const key = `${siteId}\n${date}`;
  let resource = attendanceBySite.get(key);
  if (!resource) {
    resource = sharedResource(() => apiGet('/attendance', { query: { siteId, date } }), kQueuePollMs);
    attendanceBySite.set(key, resource);
  }
  return resource;
}
