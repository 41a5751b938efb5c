// The audit log tells in Russian words what each change did: scenario checks,
// settings saves that added a zone, archived scenarios; never a raw code.
import { describe, expect, it } from 'vitest';
import { expectNoAxeViolations, expectReflow } from './accessibility';
import { saveScreen, useConsole } from './launcher';

async function post(baseUrl: string, path: string, body: unknown): Promise<Record<string, unknown>> {
  const answer = await fetch(`${baseUrl}/api/v1${path}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  expect(answer.status, path).toBeLessThan(300);
  return (await answer.json()) as Record<string, unknown>;
}

describe('audit log in words', () => {
  const session = useConsole();
  const row = (action: string) => session().page.locator(`[data-testid="audit-log"] tbody tr[data-action="${action}"]`).first();

  it('names scenario checks, zones and archived scenarios in Russian, with no raw code', async () => {
    const { page, baseUrl } = session();
    // A scenario made, checked and archived elsewhere; a camera's settings saved with a new zone.
    const list = (await (await fetch(`${baseUrl}/api/v1/scenarios`)).json()) as { templates: Record<string, unknown>[] };
    const created = await post(baseUrl, '/scenarios', { ...list.templates[0], id: '', revision: 0 });
    const event = {
      id: 'e1',
      type: 'smoke',
      cameraId: created.cameraId,
      zone: created.zone,
      objectId: '',
      trackId: 't1',
      occurredAt: '2026-10-24T14:30:00+10:00',
      confidence: 0.95,
      durationSeconds: 5,
    };
    await post(baseUrl, `/scenarios/${String(created.id)}/simulate`, { revision: 1, events: [event] });
    await post(baseUrl, `/scenarios/${String(created.id)}/archive`, { revision: 1 });
    const settingsPath = `${baseUrl}/api/v1/cameras/site-north-camera-2/recording-settings`;
    const { settings } = (await (await fetch(settingsPath)).json()) as { settings: Record<string, unknown> };
    const zone = { id: 'zone-1', name: 'Въезд', kind: 'exclude', points: [{ x: 0.1, y: 0.1 }, { x: 0.3, y: 0.1 }, { x: 0.3, y: 0.3 }, { x: 0.1, y: 0.3 }] };
    await post(baseUrl, '/cameras/site-north-camera-2/recording-settings', { ...settings, zones: [zone] });

    await page.goto(`${baseUrl}/#/audit`);
    await row('scenario.archive').waitFor();

    const check = await row('scenario.simulate').innerText();
    expect(check).toMatch(/итог проверки: [а-яё ]+; прогон записан в историю; доставка отключена/);
    expect(check).toContain('версия 1');

    // A zone added to an empty list reads as added, never as "zones: [] → нет".
    expect(await row('camera.recording_settings').getByTestId('audit-changes').innerText()).toBe('Добавлена зона «Въезд» (исключение, 4 вершины)');

    const archived = row('scenario.archive').getByTestId('audit-record');
    expect(await archived.locator('summary').innerText()).toBe(`сценарий «${String(created.name)}», версия 1`);
    await archived.locator('summary').click();
    const fields = await archived.innerText();
    expect(fields).toContain('Название');
    expect(fields).toMatch(/Камера\s+Главный вход · Входная группа — Север · Бизнес-центр/);
    expect(fields).not.toMatch(/[{}"]|trigger|cameraId|eventTypes/);
    expect(await row('scenario.archive').innerText()).toContain('исключён из активных правил; только симуляция');

    // No code of the server anywhere in the log: codes are written in lower snake case.
    expect(await page.getByTestId('audit-log').innerText()).not.toMatch(/\b[a-z]+_[a-z_]+\b|planned|smoke/);
    await expectNoAxeViolations(page, 'audit with a scenario record open');
    await expectReflow(page, 'audit with a scenario record open');
    await saveScreen(page, 'audit-words');
  });

  it('leads from a camera named in the log to its page, and from there to its settings', async () => {
    const { page } = session();
    await row('camera.recording_settings').getByTestId('camera-link').click();
    await expect.poll(() => page.evaluate(() => window.location.hash)).toBe('#/cameras/site-north-camera-2');
    await expect.poll(() => page.getByTestId('camera-facts').innerText()).toContain('Север · Бизнес-центр');
    await page.getByTestId('edit-settings').click();
    await expect.poll(() => page.evaluate(() => window.location.hash)).toBe('#/cameras/site-north-camera-2/recording');
    await expect.poll(() => page.getByTestId('recording-camera').innerText()).toContain('объект «Север · Бизнес-центр»');
  });
});
