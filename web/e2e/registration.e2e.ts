import { describe, expect, it } from 'vitest';
import { expectNoAxeViolations } from './accessibility';
import { saveScreen, useConsole } from './launcher';

describe('registration of people and cameras', () => {
  const session = useConsole();

  it('shows the server refusal of a one-letter name next to the name field', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/registration`);
    const form = page.getByTestId('person-form');
    await form.getByLabel('ФИО').fill('Я');
    await form.getByLabel('Отдел').fill('Охрана');
    await form.getByRole('button', { name: 'Зарегистрировать' }).click();
    const error = page.getByTestId('person-name-error');
    await error.waitFor();
    expect(await error.textContent()).toBe('ФИО (2–100 символов) и отдел (1–80) обязательны; должность — не длиннее 80 символов.');
    expect(await form.getByLabel('ФИО').getAttribute('aria-invalid')).toBe('true');
    // Focus lands on the field to fix.
    await expect.poll(() => page.evaluate(() => document.activeElement?.id)).toBe('person-name');
    await expectNoAxeViolations(page, 'registration with a refusal');
    await saveScreen(page, 'registration-error');
  });

  it('registers a valid person and lists them', async () => {
    const { page } = session();
    const form = page.getByTestId('person-form');
    await form.getByLabel('ФИО').fill('  Ярослава Демонстрационная  ');
    await form.getByRole('button', { name: 'Зарегистрировать' }).click();
    await page.getByTestId('person-created').waitFor();
    expect(await page.getByTestId('person-name-error').count()).toBe(0);
    await expect.poll(() => page.getByTestId('people-list').innerText()).toContain('Ярослава Демонстрационная');
  });

  it('registers a camera with the server filling in the resolution', async () => {
    const { page } = session();
    const form = page.getByTestId('camera-form');
    await form.getByLabel('Название').fill('Камера у склада');
    await form.getByLabel('Объект').selectOption('site-logistics');
    await form.getByLabel('Зона наблюдения').fill('Рампа');
    await form.getByRole('button', { name: 'Зарегистрировать' }).click();
    await page.getByTestId('camera-created').waitFor();
    expect(await page.getByTestId('camera-created').textContent()).toContain('Требует настройки');
    await expect.poll(() => page.getByTestId('camera-list').locator('tbody tr').count()).toBe(13);
    await saveScreen(page, 'registration');
  });
});
