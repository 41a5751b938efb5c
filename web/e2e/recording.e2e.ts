import { beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { saveScreen, useConsole, type ConsoleSession } from './launcher';
import { watchProblems } from './problems';

const kCamera = 'site-north-camera-1';

/** Clicks the picture at a point given in picture units (0 to 1 on each axis). */
async function clickPicture(page: Page, x: number, y: number): Promise<void> {
  const box = await page.getByTestId('zone-picture').boundingBox();
  if (!box) throw new Error('the picture is not on the page');
  await page.mouse.click(box.x + box.width * x, box.y + box.height * y);
}

/** Draws a zone of a kind through the given vertices and closes it. */
async function drawZone(page: Page, kind: string, vertices: [number, number][]): Promise<void> {
  await page.getByTestId('new-zone-kind').selectOption(kind);
  await page.getByTestId('draw-zone').click();
  for (const [x, y] of vertices) await clickPicture(page, x, y);
  await page.getByTestId('finish-zone').click();
}

async function auditActions(session: ConsoleSession): Promise<{ action: string; targetId: string }[]> {
  const answer = await fetch(`${session.baseUrl}/api/v1/audit`);
  return ((await answer.json()) as { entries: { action: string; targetId: string }[] }).entries;
}

describe('recording settings and zones', () => {
  const session = useConsole();
  const problems: string[] = [];
  beforeAll(() => watchProblems(session().page, problems));

  it('picks a camera from the picker', async () => {
    const { page } = session();
    await page.goto(`${session().baseUrl}/#/recording`);
    await page.getByTestId('camera-picker').selectOption(kCamera);
    await expect.poll(() => page.evaluate(() => window.location.hash)).toBe(`#/cameras/${kCamera}/recording`);
    await expect.poll(() => page.getByTestId('recording-mode').inputValue()).toBe('off');
  });

  it('saves a drawn zone and the save is audited', async () => {
    const { page } = session();
    await page.getByTestId('recording-mode').selectOption('motion');
    await drawZone(page, 'include', [
      [0.1, 0.45],
      [0.6, 0.45],
      [0.6, 0.95],
      [0.1, 0.95],
    ]);
    await expect.poll(() => page.getByTestId('unsaved').isVisible()).toBe(true);
    await page.getByTestId('save-settings').click();
    await expect.poll(() => page.getByTestId('saved-note').isVisible()).toBe(true);
    expect(await page.getByTestId('unsaved').count()).toBe(0);

    const entries = await auditActions(session());
    expect(entries.at(-1)).toMatchObject({ action: 'camera.recording_settings', targetId: kCamera });
    const stored = await (await fetch(`${session().baseUrl}/api/v1/cameras/${kCamera}/recording-settings`)).json();
    expect(stored.settings.mode).toBe('motion');
    expect(stored.settings.zones).toHaveLength(1);
    expect(stored.settings.zones[0].points[0]).toEqual({ x: expect.closeTo(0.1, 2), y: expect.closeTo(0.45, 2) });
  });

  it('drags a vertex, adds one on an edge, and undoes the edits', async () => {
    const { page } = session();
    const box = (await page.getByTestId('zone-picture').boundingBox())!;
    const at = (x: number, y: number) => [box.x + box.width * x, box.y + box.height * y] as const;
    const vertices = () => page.getByTestId('zone-table').locator('tbody tr').first().locator('td.number').textContent();
    await clickPicture(page, 0.35, 0.7); // selects the zone
    await page.mouse.move(...at(0.1, 0.45));
    await page.mouse.down();
    await page.mouse.move(...at(0.15, 0.4), { steps: 4 });
    await page.mouse.up();
    await expect.poll(() => page.getByTestId('unsaved').isVisible()).toBe(true);
    expect(await vertices()).toBe('4');
    // The first vertex alone moved: the drawing is 1600 × 900.
    const drawn = (await page.locator('[data-zone-id="zone-1"] polygon').getAttribute('points'))!;
    const [first, second] = drawn.split(' ').map((p) => p.split(',').map(Number));
    expect(first[0]).toBeCloseTo(240, -1);
    expect(first[1]).toBeCloseTo(360, -1);
    expect(second[0]).toBeCloseTo(960, -1);
    expect(second[1]).toBeCloseTo(405, -1);
    await clickPicture(page, 0.6, 0.7); // the middle of the right edge
    expect(await vertices()).toBe('5');
    await page.getByRole('button', { name: 'Отменить изменения' }).click();
    expect(await page.getByTestId('unsaved').count()).toBe(0);
    expect(await vertices()).toBe('4');
  });

  it('shows the refusal of a self-crossing zone and stores nothing', async () => {
    const { page } = session();
    const before = (await auditActions(session())).length;
    await drawZone(page, 'exclude', [
      [0.65, 0.1],
      [0.9, 0.4],
      [0.9, 0.1],
      [0.65, 0.4],
    ]);
    await page.getByTestId('save-settings').click();
    await expect.poll(() => page.getByTestId('save-error-zones').textContent()).toBe('Границы зоны не должны пересекаться');
    expect(await page.getByTestId('unsaved').isVisible()).toBe(true);
    expect(await auditActions(session())).toHaveLength(before);
    await saveScreen(page, 'recording-refused');
    // Take the crossing zone away again: the last row of the zone list.
    await page.getByTestId('zone-table').locator('tbody tr').last().getByRole('button', { name: 'Удалить' }).click();
    expect(await page.getByTestId('unsaved').count()).toBe(0);
  });

  it('simulates a point inside an exclude zone', async () => {
    const { page } = session();
    await drawZone(page, 'exclude', [
      [0.2, 0.55],
      [0.4, 0.55],
      [0.4, 0.8],
      [0.2, 0.8],
    ]);
    await page.getByTestId('point-tool').click();
    await clickPicture(page, 0.3, 0.7);
    await expect.poll(() => page.getByTestId('decision-reason').textContent()).toBe('excluded');
    expect(await page.getByTestId('decision-message').textContent()).toContain('исключённой зоне');
    // Both zones hold the point, and both are highlighted.
    expect(await page.locator('.zone.matched').count()).toBe(2);
    await saveScreen(page, 'recording');
  });

  it('asks before leaving unsaved changes for another camera', async () => {
    const { page } = session();
    const other = 'site-north-camera-2';
    page.once('dialog', (dialog) => void dialog.dismiss());
    await page.getByTestId('camera-picker').selectOption(other);
    expect(await page.evaluate(() => window.location.hash)).toBe(`#/cameras/${kCamera}/recording`);
    expect(await page.getByTestId('unsaved').isVisible()).toBe(true);

    page.once('dialog', (dialog) => void dialog.accept());
    await page.getByTestId('camera-picker').selectOption(other);
    await expect.poll(() => page.evaluate(() => window.location.hash)).toBe(`#/cameras/${other}/recording`);
    await expect.poll(() => page.getByTestId('recording-mode').inputValue()).toBe('off');
    expect(await page.getByTestId('zone-table').count()).toBe(0);
    expect(await page.getByTestId('decision').count()).toBe(0);
    expect(await page.getByTestId('unsaved').count()).toBe(0);
  });

    it('reported no page errors on the way', () => {
    expect(problems).toEqual([]);
  });
});
