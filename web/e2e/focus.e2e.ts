// After an action the pressed button is busy, then disabled or gone: focus
// moves to the action's result, or to the control that took the button's
// place, and never drops to the page body on the way.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { useConsole } from './launcher';

/**
 * Presses Enter on a control and waits until focus lands on `target` (a
 * data-testid); fails if focus was on the page body at any moment between.
 */
async function pressAndLand(page: Page, control: string, target: string): Promise<string> {
  await page.getByTestId(control).focus();
  await page.evaluate(() => {
    const watch = window as unknown as { drops: number; stop: () => void };
    watch.drops = 0;
    const check = () => {
      if (document.activeElement === null || document.activeElement === document.body) watch.drops++;
    };
    const onFocusOut = () => setTimeout(check);
    document.addEventListener('focusout', onFocusOut, { capture: true });
    const timer = window.setInterval(check, 5);
    watch.stop = () => {
      clearInterval(timer);
      document.removeEventListener('focusout', onFocusOut, { capture: true });
    };
  });
  await page.keyboard.press('Enter');
  await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute('data-testid')), { message: `focus after ${control}` }).toBe(target);
  const drops = await page.evaluate(() => {
    const watch = window as unknown as { drops: number; stop: () => void };
    watch.stop();
    return watch.drops;
  });
  expect(drops, `focus dropped to the page after ${control}`).toBe(0);
  return page.evaluate(() => document.activeElement?.textContent ?? '');
}

describe('focus after an action', () => {
  const session = useConsole();

  it('scenarios: save, check, archive and restore', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/scenarios`);
    await page.getByTestId('template-fire').click();
    expect(await pressAndLand(page, 'save-scenario', 'scenario-notice')).toBe('Сохранено: версия 1.');
    await page.getByTestId('add-event').click();
    expect(await pressAndLand(page, 'simulate-scenario', 'last-run')).toMatch(/^Результат/);
    expect(await pressAndLand(page, 'archive-scenario', 'scenario-notice')).toMatch(/перенесён в архив\.$/);
    const restore = await page.getByTestId('archived-scenarios').locator('button').getAttribute('data-testid');
    expect(await pressAndLand(page, restore!, 'scenario-notice')).toMatch(/восстановлен выключенным, версия 2\.$/);
  });

  it('recording: save the settings, delete vertices', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/cameras/site-north-camera-1/recording`);
    await expect.poll(() => page.getByTestId('recording-mode').inputValue()).toBe('off');
    await page.getByTestId('recording-mode').selectOption('motion');
    expect(await pressAndLand(page, 'save-settings', 'saved-note')).toBe('Сохранено');

    await page.getByTestId('add-zone').click();
    await page.getByTestId('vertex-1-insert').click();
    // A vertex in the middle: the next one takes its place and the focus.
    await pressAndLand(page, 'vertex-2-delete', 'vertex-2-x');
    // The last of four: the one before it takes the focus, and every delete button is disabled at three.
    await pressAndLand(page, 'vertex-4-delete', 'vertex-3-x');
    expect(await page.getByTestId('vertex-announcement').textContent()).toBe('Вершина 4 удалена; осталось 3. Меньше вершин у зоны быть не может.');
    expect(await page.getByTestId('vertex-1-delete').isDisabled()).toBe(true);
    // A deleted zone: the one after it takes the focus, or with none left the button that adds one.
    await page.getByTestId('add-zone').click();
    await pressAndLand(page, 'zone-1-delete', 'zone-1-name');
    await pressAndLand(page, 'zone-1-delete', 'add-zone');
  });

  it('registration: register a person and a camera', async () => {
    const { page, baseUrl } = session();
    // The zone edits of the test before are left unsaved.
    page.once('dialog', (dialog) => void dialog.accept());
    await page.goto(`${baseUrl}/#/registration`);
    const person = page.getByTestId('person-form');
    await person.getByLabel('ФИО').fill('Ярослава Демонстрационная');
    await person.getByLabel('Отдел').fill('Охрана');
    expect(await pressAndLand(page, 'register-person', 'person-created')).toContain('Ярослава Демонстрационная');
    const camera = page.getByTestId('camera-form');
    await camera.getByLabel('Название').fill('Камера у склада');
    await camera.getByLabel('Объект').selectOption('site-logistics');
    await camera.getByLabel('Зона наблюдения').fill('Рампа');
    expect(await pressAndLand(page, 'register-camera', 'camera-created')).toContain('Камера у склада');
  });
});
