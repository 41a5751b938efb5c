// Three sites each have a "Главный вход · Входная группа": a camera is never
// named without its site, and every mention of one leads to its page.
import { describe, expect, it } from 'vitest';
import { expectNoAxeViolations, expectReflow } from './accessibility';
import { useConsole } from './launcher';

describe('camera names', () => {
  const session = useConsole();
  const hash = () => session().page.evaluate(() => window.location.hash);

  it('lead from the review queue and the camera table to the camera page, and from there to its settings', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/`);
    const cell = page.locator('tr[data-event-id="event-face-1"]').getByTestId('event-camera');
    await cell.waitFor();
    expect(await cell.innerText()).toBe('Главный вход\nЦентр · Офис');
    await cell.getByTestId('camera-link').click();
    await expect.poll(hash).toBe('#/cameras/site-office-camera-1');
    await expect.poll(() => page.getByTestId('camera-title').innerText()).toBe('Камера «Главный вход»');
    expect(await page.getByTestId('camera-facts').innerText()).toContain('Центр · Офис');
    await page.getByTestId('edit-settings').click();
    await expect.poll(hash).toBe('#/cameras/site-office-camera-1/recording');
    await expect.poll(() => page.getByTestId('recording-camera').innerText()).toBe(
      'Камера «Главный вход», зона «Входная группа», объект «Центр · Офис»',
    );
    await page.goBack();
    await page.goBack();
    const links = page.getByTestId('camera-table').getByTestId('camera-link');
    await expect.poll(() => links.count()).toBe(12);
    expect(await links.first().getAttribute('href')).toBe('#/cameras/site-north-camera-1');
  });

  it('lead from the registration lists and a new camera to its page', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/registration`);
    const form = page.getByTestId('camera-form');
    await form.getByLabel('Название').fill('Камера у склада');
    await form.getByLabel('Объект').selectOption('site-logistics');
    await form.getByLabel('Зона наблюдения').fill('Рампа');
    await form.getByRole('button', { name: 'Зарегистрировать' }).click();
    const created = page.getByTestId('camera-created');
    await created.waitFor();
    expect(await created.innerText()).toContain('(Восток · Логистический парк)');
    await expect.poll(() => page.getByTestId('camera-list').getByTestId('camera-link').count()).toBe(13);
    const id = ((await created.getByTestId('camera-link').getAttribute('href')) ?? '').split('/')[2];
    expect(id).toMatch(/^camera-[0-9a-f]{24}$/);
    await created.getByTestId('camera-link').click();
    await expect.poll(hash).toBe(`#/cameras/${id}`);
    await expect.poll(() => page.getByTestId('camera-facts').innerText()).toContain('Восток · Логистический парк');
  });

  it('show the site in the scenario editor in full, also on a phone', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/scenarios`);
    await page.getByTestId('template-fire').click();
    await page.getByTestId('scenario-camera').selectOption('site-north-camera-1');
    const full = page.getByTestId('scenario-camera-full');
    expect(await full.innerText()).toBe('Главный вход · Входная группа — Север · Бизнес-центр');
    const options = await page.getByTestId('scenario-camera').locator('option', { hasText: 'Главный вход' }).allTextContents();
    expect(new Set(options).size).toBe(3);
    await expectReflow(page, 'scenario editor', async (width) => {
      // The whole name is on screen, not cut by the width of the list.
      const cut = await full.evaluate((element) => element.scrollWidth > element.clientWidth);
      expect(cut, `at ${width} px`).toBe(false);
    });
    await expectNoAxeViolations(page, 'scenario editor with a camera chosen');
  });
});
