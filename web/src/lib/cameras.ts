// How the console names a camera: several sites have a camera of the same
// name and zone ("Главный вход · Входная группа"), so a camera is always
// named with its site, and every mention of one leads to its page.

/** What naming a camera takes. */
export interface NamedCamera {
  id: string;
  name: string;
  zone: string;
  siteId: string;
}

/** The address of a camera's page, where every mention of a camera leads. */
export function cameraHash(cameraId: string): string {
  return `#/cameras/${encodeURIComponent(cameraId)}`;
}

/** The address of a camera's recording settings, the editor. */
export function cameraSettingsHash(cameraId: string): string {
  return `#/cameras/${encodeURIComponent(cameraId)}/recording`;
}

/** A camera in full: "Главный вход · Входная группа — Север · Бизнес-центр". */
export function cameraTitle(camera: Pick<NamedCamera, 'name' | 'zone'>, siteName: string): string {
  return `${camera.name} · ${camera.zone} — ${siteName}`;
}
