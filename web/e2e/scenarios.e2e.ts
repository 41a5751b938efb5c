import { beforeAll, describe, expect, it } from 'vitest';
import { saveScreen, useConsole } from './launcher';
import { watchProblems } from './problems';
import { kNotANumber } from '../src/lib/numbers';

describe('scenario workbench', () => {
  const session = useConsole();
  const problems: string[] = [];
  beforeAll(() => watchProblems(session().page, problems));

  const lastDisposition = () => session().page.getByTestId('last-run').getByTestId('run-disposition').textContent();

  it('creates a scenario from the fire template', async () => {
    const { page } = session();
    await page.goto(`${session().baseUrl}/#/scenarios`);
    await page.getByTestId('template-fire').click();
    expect(await page.getByTestId('scenario-name').inputValue()).toBe('Дым или огонь');
    await page.getByTestId('save-scenario').click();
    await expect.poll(() => page.getByTestId('scenario-notice').textContent()).toBe('Сохранено: версия 1.');
    expect(await page.getByTestId('active-scenarios').textContent()).toContain('Дым или огонь');
  });

  it('shows the server refusal next to the field it concerns', async () => {
    const { page } = session();
    await page.getByTestId('scenario-name').fill('Д');
    await page.getByTestId('save-scenario').click();
    await expect
      .poll(() => page.getByTestId('scenario-error-name').textContent())
      .toBe('Название: 2–100 символов, описание: до 600, зона и объект: до 80; управляющие символы запрещены.');
    await page.getByTestId('scenario-name').fill('Дым или огонь');
    expect(await page.getByTestId('scenario-unsaved').count()).toBe(0);
    expect(await page.getByTestId('scenario-error-name').count()).toBe(0);
  });

  it('keeps a field that holds no number from reaching the server', async () => {
    const { page } = session();
    await page.getByTestId('scenario-cooldown').fill('');
    expect(await page.getByTestId('scenario-cooldown').getAttribute('aria-invalid')).toBe('true');
    await page.getByTestId('save-scenario').click();
    await expect.poll(() => page.getByTestId('save-error').textContent()).toBe(kNotANumber);
    await page.getByTestId('scenario-cooldown').fill('60');
    expect(await page.getByTestId('save-error').count()).toBe(0);
    const list = await (await fetch(`${session().baseUrl}/api/v1/scenarios`)).json();
    expect(list.scenarios[0]).toMatchObject({ revision: 1, cooldownSeconds: 60 });
  });

  it('plans on a matching event, then holds the repeat back', async () => {
    const { page } = session();
    await page.getByTestId('add-event').click();
    await page.getByTestId('simulate-scenario').click();
    await expect.poll(lastDisposition).toBe('planned');
    await saveScreen(page, 'scenarios');

    await page.getByTestId('simulate-scenario').click();
    await expect.poll(lastDisposition).toBe('cooldown');
    // The history lists the newest run first.
    const history = page.getByTestId('run-history').locator('summary');
    await expect.poll(() => history.count()).toBe(2);
    expect(await history.first().getByTestId('run-disposition').textContent()).toBe('cooldown');
    expect(await history.last().getByTestId('run-disposition').textContent()).toBe('planned');
  });

  it('offers a reload when the scenario changed elsewhere', async () => {
    const { page } = session();
    const list = await (await fetch(`${session().baseUrl}/api/v1/scenarios`)).json();
    const elsewhere = { ...list.scenarios[0], description: 'Изменено в другой вкладке' };
    const answer = await fetch(`${session().baseUrl}/api/v1/scenarios`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(elsewhere),
    });
    expect(answer.status).toBe(200);

    await page.getByTestId('scenario-cooldown').fill('120');
    await page.getByTestId('save-scenario').click();
    await expect.poll(() => page.getByTestId('save-error').textContent()).toContain('Сценарий уже изменён.');
    await page.getByTestId('reload-after-conflict').click();
    await expect.poll(() => page.getByTestId('scenario-notice').textContent()).toBe('Загружена сохранённая версия 2.');
    // The field shows its own text and takes the reloaded value a render later.
    await expect.poll(() => page.getByTestId('scenario-cooldown').inputValue()).toBe('60');
  });

  it('archives and restores the scenario', async () => {
    const { page } = session();
    await page.getByTestId('archive-scenario').click();
    await expect.poll(() => page.getByTestId('scenario-notice').textContent()).toBe('Сценарий «Дым или огонь» перенесён в архив.');
    expect(await page.getByTestId('active-scenarios').textContent()).toContain('Сценариев пока нет.');
    const restore = page.getByTestId('archived-scenarios').getByRole('button', { name: 'Восстановить' });
    expect(await restore.count()).toBe(1);
    await saveScreen(page, 'scenarios-archive');

    await restore.click();
    await expect
      .poll(() => page.getByTestId('scenario-notice').textContent())
      .toBe('Сценарий «Дым или огонь» восстановлен выключенным, версия 3.');
    expect(await page.getByTestId('scenario-enabled').isChecked()).toBe(false);
    expect(await page.getByTestId('archived-scenarios').textContent()).toContain('Архив пуст.');
    expect(await page.getByTestId('active-scenarios').textContent()).toContain('Дым или огонь');
  });

  it('runs a sequence from the touch template to a plan awaiting review', async () => {
    const { page } = session();
    await page.getByTestId('template-touch').click();
    expect(await page.getByTestId('scenario-mode').inputValue()).toBe('sequence');
    expect(await page.getByTestId('scenario-event-types').locator('li').allTextContents()).toEqual([
      expect.stringContaining('person_near_object'),
      expect.stringContaining('person_touching_object'),
    ]);
    await page.getByTestId('save-scenario').click();
    await expect.poll(() => page.getByTestId('scenario-notice').textContent()).toBe('Сохранено: версия 1.');
    await page.getByTestId('add-event').click();
    await page.getByTestId('add-event').click();
    await page.getByTestId('simulate-scenario').click();
    await expect.poll(lastDisposition).toBe('review_required');
    expect(await page.getByTestId('last-run').textContent()).toContain('event-1, event-2');
    await saveScreen(page, 'scenarios-sequence');
  });

  it('reported no page errors on the way', () => {
    expect(problems).toEqual([]);
  });
});
