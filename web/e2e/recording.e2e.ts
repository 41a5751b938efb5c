import { beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { saveScreen, useConsole, type ConsoleSession } from './launcher';
import { watchProblems } from './problems';
import { expectNoAxeViolations, expectReflow, pageWidthAt } from './accessibility';
import { kNotANumber } from '../src/lib/numbers';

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
    await page.getByTestId('camera-picker').locator('option').nth(1).waitFor({ state: 'attached' });
    await expectNoAxeViolations(page, 'recording, no camera');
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
    // Discarding asks first: kept when the operator says no, dropped when yes.
    page.once('dialog', (dialog) => void dialog.dismiss());
    await page.getByTestId('discard-settings').click();
    expect(await vertices()).toBe('5');
    page.once('dialog', (dialog) => void dialog.accept());
    await page.getByTestId('discard-settings').click();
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
    // Focus moves to the refusal, which has no single field of its own.
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute('data-testid'))).toBe('save-error-zones');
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
    await expect.poll(() => page.getByTestId('decision-reason').getAttribute('data-reason')).toBe('excluded');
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

describe('recording editor: guarded leaving, numbers, keyboard, words, layout', () => {
  const session = useConsole();
  const problems: string[] = [];
  const settingsPosts: string[] = [];
  beforeAll(() => {
    const { page } = session();
    watchProblems(page, problems);
    page.on('request', (request) => {
      if (request.method() === 'POST' && request.url().endsWith('/recording-settings')) settingsPosts.push(request.postData() ?? '');
    });
  });
  const hash = () => session().page.evaluate(() => window.location.hash);
  const vertexCount = () => session().page.getByTestId('vertex-editor').locator('li').count();

  it('adds a zone and edits its vertices from the keyboard alone', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/recording`);
    await page.getByTestId('camera-picker').selectOption(kCamera);
    await expect.poll(() => page.getByTestId('recording-mode').inputValue()).toBe('off');
    await page.getByTestId('add-zone').focus();
    await page.keyboard.press('Enter');
    expect(await vertexCount()).toBe(4);
    // Vertex 1 to 20 % × 30 %: typed with a decimal comma, read as percent of the picture.
    await page.getByTestId('vertex-1-x').fill('20');
    await page.getByTestId('vertex-1-y').fill('30,5');
    const points = () => page.locator('[data-zone-id="zone-1"] polygon').getAttribute('points');
    await expect.poll(points).toMatch(/^320,274\.5 /);
    await page.getByTestId('vertex-2-insert').focus();
    await page.keyboard.press('Enter');
    expect(await vertexCount()).toBe(5);
    await page.getByTestId('vertex-5-delete').focus();
    await page.keyboard.press('Enter');
    expect(await vertexCount()).toBe(4);
    // A coordinate outside the picture is refused in the field, and the zone keeps its vertex.
    await page.getByTestId('vertex-2-x').fill('120');
    expect(await page.getByTestId('vertex-2-x').getAttribute('aria-invalid')).toBe('true');
    expect(await page.getByTestId('vertex-2-x-problem').textContent()).toBe('Допустимо от 0 до 100.');
    await page.getByTestId('vertex-2-x').fill('65');
    expect(await page.getByTestId('unsaved').isVisible()).toBe(true);
    // On the focused picture the arrow keys move the selected zone: 1 % of the width is 16 units of the drawing.
    const before = (await points())!.split(' ')[0];
    await page.getByTestId('zone-picture').focus();
    await page.keyboard.press('ArrowRight');
    await expect.poll(points).toMatch(/^336,274\.5 /);
    expect(before).toBe('320,274.5');
  });

  it('checks whole-number fields in the browser, marks the field and sends nothing', async () => {
    const { page } = session();
    const field = page.getByTestId('setting-sensitivity');
    await field.fill('6,5');
    expect(await field.getAttribute('aria-invalid')).toBe('true');
    expect(await page.getByTestId('setting-sensitivity-problem').textContent()).toBe('Здесь нужно целое число, без дробной части.');
    await page.getByTestId('save-settings').click();
    await expect.poll(() => page.getByTestId('save-error-form').textContent()).toBe(kNotANumber);
    // Focus is on the field to correct, and no request left the browser.
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute('data-testid'))).toBe('setting-sensitivity');
    expect(settingsPosts).toEqual([]);
    await field.fill('65');
    expect(await field.getAttribute('aria-invalid')).toBeNull();
  });

  it('says zones are not considered when the mode ignores them, with the verdict beside the picture', async () => {
    const { page } = session();
    const verdict = page.getByTestId('picture-verdict');
    for (const [mode, words] of [
      ['off', 'Запись не начнётся'],
      ['continuous', 'Запись начнётся'],
    ] as const) {
      await page.getByTestId('recording-mode').selectOption(mode);
      await page.getByTestId('point-tool').click();
      await clickPicture(page, 0.5, 0.5); // inside the zone
      await expect.poll(() => verdict.textContent()).toContain(words);
      expect(await page.getByTestId('decision-zones').textContent()).toMatch(/^Зоны не учитываются: в режиме «(Выключена|Постоянная)»/);
      // The verdict sits right above the picture, not only in the side panel.
      const [above, picture] = [await verdict.boundingBox(), await page.getByTestId('zone-picture').boundingBox()];
      expect(picture!.y - (above!.y + above!.height)).toBeLessThan(16);
      expect(await page.locator('main').innerText()).not.toMatch(/continuous|object_override|motion_confirmed|not_connected|\bdisabled\b/);
    }
    await page.getByTestId('recording-mode').selectOption('motion');
    await clickPicture(page, 0.5, 0.5);
    await expect.poll(() => page.getByTestId('decision-zones').textContent()).toMatch(/^Зоны с точкой: Обнаружение 1/);
  });

  it('marks a self-crossing zone while it is drawn', async () => {
    const { page } = session();
    await page.getByTestId('draw-zone').click();
    for (const [x, y] of [
      [0.7, 0.1],
      [0.95, 0.4],
      [0.95, 0.1],
    ] as const) {
      await clickPicture(page, x, y);
    }
    expect(await page.getByTestId('draft-crossing').count()).toBe(0);
    await clickPicture(page, 0.7, 0.4); // the fourth vertex turns it into a bow tie
    await expect.poll(() => page.getByTestId('draft-crossing').isVisible()).toBe(true);
    expect(await page.getByTestId('draft-line').getAttribute('class')).toContain('crossing');
    await page.keyboard.press('Escape');
    expect(await page.getByTestId('draft-crossing').count()).toBe(0);
  });

  it('asks before the top menu or Back leave unsaved zones', async () => {
    const { page } = session();
    const here = `#/cameras/${kCamera}/recording`;
    await page.getByTestId('zone-table').getByRole('button', { name: 'Вершины' }).first().click();
    page.once('dialog', (dialog) => void dialog.dismiss());
    await page.locator('.app-nav a[href="#/"]').click();
    expect(await hash()).toBe(here);
    expect(await page.getByTestId('unsaved').isVisible()).toBe(true);

    page.once('dialog', (dialog) => void dialog.dismiss());
    await page.goBack();
    await expect.poll(hash).toBe(here);
    expect(await page.getByTestId('unsaved').isVisible()).toBe(true);
    expect(await page.getByTestId('vertex-editor').isVisible()).toBe(true);

    let asked = '';
    page.once('dialog', (dialog) => {
      asked = dialog.message();
      void dialog.accept();
    });
    await page.locator('.app-nav a[href="#/"]').click();
    await expect.poll(hash).toBe('#/');
    expect(asked).toBe('Есть несохранённые изменения настроек записи. Уйти без сохранения?');
    // Without edits nothing asks: the way back is free.
    await page.goBack();
    await expect.poll(() => page.getByTestId('recording-mode').isVisible()).toBe(true);
  });

  it('has no accessibility violations and no sideways scrolling with a zone in the editor', async () => {
    const { page } = session();
    await page.getByTestId('add-zone').click();
    await page.getByTestId('point-tool').click();
    await clickPicture(page, 0.5, 0.5);
    await page.getByTestId('zone-table').getByRole('button', { name: 'Вершины' }).first().click();
    await page.getByTestId('vertex-editor').waitFor();
    await expectNoAxeViolations(page, 'zone editor with a zone and its vertices');
    await expectReflow(page, 'zone editor', async (width) => {
      // The vertex handles stay a finger's size however small the picture is drawn.
      const handle = await page.locator('.handle-vertex').first().boundingBox();
      expect(handle!.width).toBeGreaterThanOrEqual(23.5);
      if (width === 390) await saveScreen(page, 'recording-phone');
    });
  });

  it('takes a finger near the first vertex as closing the zone on a phone', async () => {
    const { browser, baseUrl } = session();
    const phone = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, locale: 'ru-RU' });
    try {
      const page = await phone.newPage();
      watchProblems(page, problems);
      await page.goto(`${baseUrl}/#/cameras/${kCamera}/recording`);
      await page.getByTestId('draw-zone').tap();
      await page.getByTestId('zone-picture').scrollIntoViewIfNeeded();
      const box = (await page.getByTestId('zone-picture').boundingBox())!;
      const tap = (x: number, y: number) => page.touchscreen.tap(box.x + box.width * x, box.y + box.height * y);
      await tap(0.2, 0.5);
      await tap(0.8, 0.5);
      await tap(0.5, 0.9);
      // 16 px beside the first vertex: out of a mouse's reach (10 px), within a finger's (24 px).
      await page.touchscreen.tap(box.x + box.width * 0.2 + 16, box.y + box.height * 0.5);
      await expect.poll(() => page.getByTestId('zone-table').locator('tbody tr').count(), {
        message: (await page.getByTestId('finish-zone').count()) ? await page.getByTestId('finish-zone').innerText() : 'no draft',
      }).toBe(1);
      expect(await page.getByTestId('vertex-editor').locator('li').count()).toBe(3);
      const measured = await pageWidthAt(page, 390, 844);
      expect(measured.scrollWidth).toBeLessThanOrEqual(measured.viewport);
    } finally {
      await phone.close();
    }
  });

  it('reported no page errors on the way', () => {
    expect(problems).toEqual([]);
  });
});

/** The page's scroll position once it has stopped moving (keyboard scrolling is animated). */
async function settledScroll(page: Page): Promise<number> {
  let last = -1;
  for (;;) {
    const now = await page.evaluate(() => window.scrollY);
    if (now === last) return now;
    last = now;
    await page.waitForTimeout(250);
  }
}

/** The settings of a camera as the server stores them now. */
async function storedSettings(baseUrl: string, cameraId: string): Promise<Record<string, unknown> & { zones: { id: string; kind: string }[] }> {
  return ((await (await fetch(`${baseUrl}/api/v1/cameras/${cameraId}/recording-settings`)).json()) as { settings: never }).settings;
}

/** Saves settings of a camera behind the console's back, as another tab or console would (no precondition). */
async function saveElsewhere(baseUrl: string, cameraId: string, change: Record<string, unknown>): Promise<void> {
  const settings = await storedSettings(baseUrl, cameraId);
  const answer = await fetch(`${baseUrl}/api/v1/cameras/${cameraId}/recording-settings`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ ...settings, ...change }),
  });
  expect(answer.status).toBe(200);
}

const kExclusion = {
  id: 'zone-1',
  name: 'Исключение у ворот',
  kind: 'exclude',
  points: [
    { x: 0.7, y: 0.1 },
    { x: 0.9, y: 0.1 },
    { x: 0.9, y: 0.3 },
    { x: 0.7, y: 0.3 },
  ],
};

describe('recording settings: a save made elsewhere meanwhile', () => {
  const session = useConsole();
  const problems: string[] = [];
  beforeAll(() => watchProblems(session().page, problems));
  const camera = 'site-office-camera-1';
  const zoneRows = () => session().page.getByTestId('zone-table').locator('tbody tr');

  it('is detected before it is overwritten, and shown beside the draft field by field', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/cameras/${camera}/recording`);
    await expect.poll(() => page.getByTestId('recording-mode').inputValue()).toBe('off');
    await page.getByTestId('add-zone').click();
    await saveElsewhere(baseUrl, camera, { mode: 'continuous', sensitivity: 90, zones: [kExclusion] });

    await page.getByTestId('save-settings').click();
    const panel = page.getByTestId('settings-conflict');
    await panel.waitFor();
    // Nothing was overwritten, no "saved" was said, and the draft is still on screen.
    expect(await storedSettings(baseUrl, camera)).toMatchObject({ mode: 'continuous', sensitivity: 90, zones: [{ kind: 'exclude' }] });
    expect(await page.getByTestId('saved-note').count()).toBe(0);
    expect(await zoneRows().count()).toBe(1);
    await expect.poll(() => page.evaluate(() => document.activeElement?.id)).toBe('settings-conflict-title');
    const rows = panel.getByTestId('conflict-fields').locator('tbody tr');
    expect(await rows.evaluateAll((trs) => trs.map((tr) => tr.getAttribute('data-field')))).toEqual([
      'mode',
      'sensitivity',
      'stored:zone-1',
      'draft:zone-1',
    ]);
    expect(await rows.nth(0).innerText()).toMatch(/^Режим записи\s+Выключена\s+Постоянная \(изменено\)\s+Выключена$/);
    expect(await rows.nth(2).innerText()).toContain('«Исключение у ворот» (исключение, 4 вершины) (изменено)');
    expect(await rows.nth(3).innerText()).toContain('«Обнаружение 1» (обнаружение, 4 вершины) (ваше)');
    await expectNoAxeViolations(page, 'recording settings conflict');
    await expectReflow(page, 'recording settings conflict');
    await saveScreen(page, 'recording-conflict');
  });

  it('re-applies the draft onto the stored settings, keeping both zones, and saves it', async () => {
    const { page, baseUrl } = session();
    await page.getByTestId('reapply-settings').click();
    expect(await page.getByTestId('settings-conflict').count()).toBe(0);
    await expect.poll(() => page.getByTestId('recording-notice').textContent()).toBe(
      'Ваши изменения перенесены на сохранённые сейчас настройки. Проверьте их и сохраните.',
    );
    expect(await page.evaluate(() => document.activeElement?.getAttribute('data-testid'))).toBe('recording-notice');
    expect(await page.getByTestId('recording-mode').inputValue()).toBe('continuous');
    expect(await page.getByTestId('setting-sensitivity').inputValue()).toBe('90');
    expect(await zoneRows().count()).toBe(2);

    await page.getByTestId('save-settings').click();
    await page.getByTestId('saved-note').waitFor();
    const stored = await storedSettings(baseUrl, camera);
    expect(stored).toMatchObject({ mode: 'continuous', sensitivity: 90 });
    expect(stored.zones.map((z) => [z.id, z.kind])).toEqual([
      ['zone-1', 'exclude'],
      ['zone-2', 'include'],
    ]);
  });

  it('drops the draft for the stored settings only when the operator confirms it', async () => {
    const { page, baseUrl } = session();
    await page.getByTestId('setting-sensitivity').fill('40');
    await saveElsewhere(baseUrl, camera, { mode: 'motion' });
    await page.getByTestId('save-settings').click();
    await page.getByTestId('settings-conflict').waitFor();
    page.once('dialog', (dialog) => void dialog.dismiss());
    await page.getByTestId('discard-settings-draft').click();
    expect(await page.getByTestId('setting-sensitivity').inputValue()).toBe('40');
    page.once('dialog', (dialog) => void dialog.accept());
    await page.getByTestId('discard-settings-draft').click();
    await expect.poll(() => page.getByTestId('recording-mode').inputValue()).toBe('motion');
    expect(await page.getByTestId('setting-sensitivity').inputValue()).toBe('90');
    expect(await page.getByTestId('unsaved').count()).toBe(0);
    expect(await storedSettings(baseUrl, camera)).toMatchObject({ mode: 'motion', sensitivity: 90 });
  });

  it('keys edit the zone only while the picture has focus', async () => {
    const { page } = session();
    const points = () => page.locator('[data-zone-id="zone-2"] polygon').getAttribute('points');
    const vertices = () => page.getByTestId('vertex-editor').locator('li').count();
    await page.getByTestId('zone-table').getByRole('button', { name: 'Вершины' }).last().click();
    // A vertex selected on the picture: its handle at the square's first corner (35 % × 35 %).
    const box = (await page.getByTestId('zone-picture').boundingBox())!;
    await page.mouse.click(box.x + box.width * 0.35, box.y + box.height * 0.35);
    await expect.poll(() => page.getByTestId('vertex-1').getAttribute('class')).toBe('active');
    const before = await points();

    // Focus where a screen change leaves it: the page heading.
    await page.locator('main h1').evaluate((h1: HTMLElement) => {
      h1.tabIndex = -1;
      h1.focus();
    });
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Backspace');
    expect(await points()).toBe(before);
    expect(await vertices()).toBe(4);
    // The page itself scrolled, as ↓ does anywhere else.
    expect(await settledScroll(page)).toBeGreaterThan(0);

    // On the picture the same keys edit the selected vertex, and the page stays where it is.
    await page.getByTestId('zone-picture').focus();
    const scrolled = await settledScroll(page);
    await page.keyboard.press('ArrowDown');
    await expect.poll(points).not.toBe(before);
    expect(await settledScroll(page)).toBe(scrolled);
    await page.keyboard.press('Backspace');
    expect(await vertices()).toBe(3);
  });

  it('reported no page errors on the way', () => {
    expect(problems).toEqual([]);
  });
});

describe('recording settings: the camera picker', () => {
  const session = useConsole();
  const hash = () => session().page.evaluate(() => window.location.hash);

  it('names every camera with its site, and the open one in full', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/cameras/${kCamera}/recording`);
    await page.getByTestId('recording-camera').waitFor();
    expect(await page.getByTestId('recording-camera').innerText()).toBe('Камера «Главный вход», зона «Входная группа», объект «Север · Бизнес-центр»');
    const entrances = await page
      .getByTestId('camera-picker')
      .locator('option', { hasText: 'Главный вход · Входная группа' })
      .allTextContents();
    expect(entrances).toEqual([
      'Главный вход · Входная группа — Север · Бизнес-центр',
      'Главный вход · Входная группа — Восток · Логистический парк',
      'Главный вход · Входная группа — Центр · Офис',
    ]);
  });

  it('browses with the arrow keys and opens a camera only when the choice is made', async () => {
    const { page } = session();
    const picker = page.getByTestId('camera-picker');
    await picker.focus();
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    const browsed = await picker.inputValue();
    expect(browsed).toBe('site-north-camera-3');
    expect(await hash()).toBe(`#/cameras/${kCamera}/recording`);
    expect(await page.getByTestId('camera-picker-hint').innerText()).toMatch(/^Выбрана «.+ — Север · Бизнес-центр»\. Enter — открыть её настройки/);
    // Esc goes back to the open camera.
    await page.keyboard.press('Escape');
    expect(await picker.inputValue()).toBe(kCamera);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await expect.poll(hash).toBe('#/cameras/site-north-camera-2/recording');
    await expect.poll(() => page.getByTestId('recording-camera').innerText()).toContain('Север · Бизнес-центр');
    await expectNoAxeViolations(page, 'camera picker after browsing');
  });
});
