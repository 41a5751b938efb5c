// A camera's page: its name and site, its settings and zones to look at,
// its recent events and the scenarios that name it, kept current while open.
import { describe, expect, it } from 'vitest';
import { expectNoAxeViolationsInBothThemes, expectReflow } from './accessibility';
import { reviewThroughApi, saveScreenInBothThemes, useConsole } from './launcher';

describe('camera page', () => {
  const session = useConsole();
  const camera = 'site-north-camera-1';

  it('shows the camera with its site, settings, zones, events and scenarios', async () => {
    const { page, baseUrl } = session();
    // Settings with a zone, and a scenario naming the camera, saved as another operator would.
    const path = `${baseUrl}/api/v1/cameras/${camera}/recording-settings`;
    const { settings } = (await (await fetch(path)).json()) as { settings: Record<string, unknown> };
    const zone = { id: 'zone-1', name: 'Проход', kind: 'include', points: [{ x: 0.2, y: 0.5 }, { x: 0.6, y: 0.5 }, { x: 0.6, y: 0.9 }, { x: 0.2, y: 0.9 }] };
    const saved = await fetch(path, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ ...settings, mode: 'motion', zones: [zone] }) });
    expect(saved.status).toBe(200);
    const list = (await (await fetch(`${baseUrl}/api/v1/scenarios`)).json()) as { templates: Record<string, unknown>[] };
    const fire = list.templates.find((t) => t.id === 'template-fire')!;
    const created = await fetch(`${baseUrl}/api/v1/scenarios`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ ...fire, id: '', revision: 0, name: 'Огонь у входа', cameraId: camera }),
    });
    expect(created.status).toBe(201);

    await page.goto(`${baseUrl}/#/cameras/${camera}`);
    await expect.poll(() => page.getByTestId('camera-title').innerText()).toBe('Камера «Главный вход»');
    expect(await page.getByTestId('camera-facts').innerText()).toContain('Север · Бизнес-центр');
    await expect.poll(() => page.getByTestId('camera-settings').innerText()).toContain('По движению');
    expect(await page.getByTestId('zone-preview').getAttribute('aria-label')).toBe('Зоны: «Проход» (обнаружение, 4 вершины)');
    const rows = page.getByTestId('camera-events').locator('tbody tr[data-event-id]');
    await expect.poll(() => rows.count()).toBeGreaterThan(0);
    await expect.poll(() => page.getByTestId('camera-scenarios').innerText()).toContain('Огонь у входа');
    expect(await page.getByTestId('camera-queue-link').getAttribute('href')).toBe(`#/?cameraId=${camera}`);

    const widths = await expectReflow(page, 'camera page');
    console.log(`camera page: page ${widths[390]} px wide at 390, ${widths[683]} px at 683`);
    const axe = await expectNoAxeViolationsInBothThemes(page, 'camera page');
    console.log(`camera page: axe violations ${JSON.stringify(axe)}`);
    await saveScreenInBothThemes(page, 'camera');
    await saveScreenInBothThemes(page, 'camera-phone', { width: 390 });
  });

  it('stays current: a review made elsewhere shows within 5 s', async () => {
    const { page, baseUrl } = session();
    const pending = page.getByTestId('camera-events').locator('tbody tr[data-event-id] [data-status="pending"]');
    const before = await pending.count();
    expect(before).toBeGreaterThan(0);
    const id = await pending.first().evaluate((badge) => badge.closest('tr')!.getAttribute('data-event-id')!);
    await reviewThroughApi(baseUrl, id, 'confirm');
    await expect.poll(() => pending.count(), { timeout: 5_000 }).toBe(before - 1);
  });

  it('leads to the scenario, to the queue filtered by the camera and to the settings editor', async () => {
    const { page, baseUrl } = session();
    await page.getByTestId('camera-scenarios').getByRole('link', { name: 'Огонь у входа' }).click();
    await expect.poll(() => page.getByTestId('scenario-name').inputValue()).toBe('Огонь у входа');
    await page.goto(`${baseUrl}/#/cameras/${camera}`);
    await page.getByTestId('camera-queue-link').click();
    await expect.poll(() => page.getByTestId('filter-cameraId').inputValue()).toBe(camera);
    const cameras = await page.getByTestId('event-feed').getByTestId('camera-link').evaluateAll((links) => [...new Set(links.map((l) => l.getAttribute('href')))]);
    expect(cameras).toEqual([`#/cameras/${camera}`]);
    await page.goBack();
    await page.getByTestId('edit-settings').click();
    await expect.poll(() => page.getByTestId('recording-camera').innerText()).toContain('объект «Север · Бизнес-центр»');
  });

  it('says so when the camera does not exist', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/cameras/camera-none`);
    await expect.poll(() => page.locator('main h1').innerText()).toBe('Камера не найдена');
  });
});
