import { beforeAll, describe, expect, it } from 'vitest';
import { saveScreen, useConsole } from './launcher';
import { expectNoAxeViolations, expectReflow } from './accessibility';
import { watchProblems } from './problems';
import { kNotANumber } from '../src/lib/numbers';

describe('scenario workbench', () => {
  const session = useConsole();
  const problems: string[] = [];
  beforeAll(() => watchProblems(session().page, problems));

  const lastDisposition = () => session().page.getByTestId('last-run').getByTestId('run-disposition').getAttribute('data-disposition');

  it('creates a scenario from the fire template', async () => {
    const { page } = session();
    await page.goto(`${session().baseUrl}/#/scenarios`);
    await page.getByTestId('template-fire').click();
    expect(await page.getByTestId('scenario-name').inputValue()).toBe('Дым или огонь');
    await page.getByTestId('save-scenario').click();
    await expect.poll(() => page.getByTestId('scenario-notice').textContent()).toBe('Сохранено: версия 1.');
    // The list is read again after the save, so it may show the scenario a moment after the notice.
    await expect.poll(() => page.getByTestId('active-scenarios').textContent()).toContain('Дым или огонь');
  });

  it('shows the server refusal next to the field it concerns', async () => {
    const { page } = session();
    await page.getByTestId('scenario-name').fill('Д');
    await page.getByTestId('save-scenario').click();
    await expect
      .poll(() => page.getByTestId('scenario-error-name').textContent())
      .toBe('Название: 2–100 символов, описание: до 600, зона и объект: до 80; управляющие символы запрещены.');
    // Focus lands on the field to correct.
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute('data-testid'))).toBe('scenario-name');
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
    expect(await history.first().getByTestId('run-disposition').getAttribute('data-disposition')).toBe('cooldown');
    expect(await history.last().getByTestId('run-disposition').getAttribute('data-disposition')).toBe('planned');
  });

  /** Stores a change of the first active scenario behind the console's back, as another tab would. */
  async function changeElsewhere(change: Record<string, unknown>): Promise<void> {
    const list = await (await fetch(`${session().baseUrl}/api/v1/scenarios`)).json();
    const answer = await fetch(`${session().baseUrl}/api/v1/scenarios`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ ...list.scenarios[0], ...change }),
    });
    expect(answer.status).toBe(200);
  }

  it('keeps the draft on a revision conflict, shows the changes field by field and re-applies the draft', async () => {
    const { page } = session();
    await changeElsewhere({ description: 'Изменено в другой вкладке' });
    await page.getByTestId('scenario-cooldown').fill('120');
    await page.getByTestId('save-scenario').click();
    await page.getByTestId('conflict').waitFor();
    // The draft is still on screen, and focus is on the conflict's heading.
    expect(await page.getByTestId('scenario-cooldown').inputValue()).toBe('120');
    expect(await page.evaluate(() => document.activeElement?.id)).toBe('conflict-title');
    const rows = page.getByTestId('conflict-fields').locator('tbody tr');
    expect(await rows.evaluateAll((trs) => trs.map((tr) => tr.getAttribute('data-field')))).toEqual(['description', 'cooldownSeconds']);
    expect(await rows.first().innerText()).toMatch(/^Описание\s+(.+)\s+Изменено в другой вкладке \(изменено\)\s+\1$/);
    expect(await rows.last().innerText()).toMatch(/Пауза повторов, с\s+60\s+60\s+120 \(ваше\)/);
    await expectNoAxeViolations(page, 'conflict panel');

    await page.getByTestId('reapply-draft').click();
    expect(await page.getByTestId('conflict').count()).toBe(0);
    expect(await page.getByTestId('scenario-notice').textContent()).toBe(
      'Ваши изменения перенесены на сохранённую версию 2. Проверьте их и сохраните.',
    );
    expect(await page.getByTestId('scenario-cooldown').inputValue()).toBe('120');
    await page.getByTestId('save-scenario').click();
    await expect.poll(() => page.getByTestId('scenario-notice').textContent()).toBe('Сохранено: версия 3.');
    const list = await (await fetch(`${session().baseUrl}/api/v1/scenarios`)).json();
    expect(list.scenarios[0]).toMatchObject({ revision: 3, cooldownSeconds: 120, description: 'Изменено в другой вкладке' });
  });

  it('discards the draft after a conflict only when the operator confirms it', async () => {
    const { page } = session();
    await changeElsewhere({ cooldownSeconds: 300 });
    await page.getByTestId('scenario-cooldown').fill('90');
    await page.getByTestId('save-scenario').click();
    await page.getByTestId('conflict').waitFor();
    page.once('dialog', (dialog) => void dialog.dismiss());
    await page.getByTestId('discard-draft').click();
    expect(await page.getByTestId('conflict').isVisible()).toBe(true);
    expect(await page.getByTestId('scenario-cooldown').inputValue()).toBe('90');
    page.once('dialog', (dialog) => void dialog.accept());
    await page.getByTestId('discard-draft').click();
    await expect.poll(() => page.getByTestId('scenario-cooldown').inputValue()).toBe('300');
    expect(await page.getByTestId('scenario-notice').textContent()).toBe('Ваши изменения отброшены; открыта сохранённая версия 4.');
    expect(await page.getByTestId('scenario-unsaved').count()).toBe(0);
  });

  it('archives and restores the scenario', async () => {
    const { page } = session();
    await page.getByTestId('archive-scenario').click();
    await expect.poll(() => page.getByTestId('scenario-notice').textContent()).toBe('Сценарий «Дым или огонь» перенесён в архив.');
    await expect.poll(() => page.getByTestId('active-scenarios').textContent()).toContain('Сценариев пока нет.');
    const restore = page.getByTestId('archived-scenarios').getByRole('button', { name: 'Восстановить' });
    await expect.poll(() => restore.count()).toBe(1);
    await saveScreen(page, 'scenarios-archive');

    await restore.click();
    await expect
      .poll(() => page.getByTestId('scenario-notice').textContent())
      .toBe('Сценарий «Дым или огонь» восстановлен выключенным, версия 5.');
    expect(await page.getByTestId('scenario-enabled').isChecked()).toBe(false);
    await expect.poll(() => page.getByTestId('archived-scenarios').textContent()).toContain('Архив пуст.');
    await expect.poll(() => page.getByTestId('active-scenarios').textContent()).toContain('Дым или огонь');
  });

  it('runs a sequence from the touch template to a plan awaiting review', async () => {
    const { page } = session();
    await page.getByTestId('template-touch').click();
    expect(await page.getByTestId('scenario-mode').inputValue()).toBe('sequence');
    const sequence = page.getByTestId('scenario-event-types').locator('li');
    expect(await sequence.evaluateAll((items) => items.map((li) => li.getAttribute('data-type')))).toEqual([
      'person_near_object',
      'person_touching_object',
    ]);
    expect(await sequence.allTextContents()).toEqual([expect.stringContaining('Человек у объекта'), expect.stringContaining('Касание объекта')]);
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

describe('scenario editor: guarded leaving, numbers, asking first, words, layout', () => {
  const session = useConsole();
  const problems: string[] = [];
  const scenarioPosts: string[] = [];
  beforeAll(() => {
    const { page } = session();
    watchProblems(page, problems);
    page.on('request', (request) => {
      if (request.method() === 'POST' && request.url().endsWith('/api/v1/scenarios')) scenarioPosts.push(request.postData() ?? '');
    });
  });
  const hash = () => session().page.evaluate(() => window.location.hash);

  it('refuses a fraction in a whole-number field in the browser and focuses the field', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/scenarios`);
    await page.getByTestId('template-fire').click();
    await page.getByTestId('scenario-within').fill('6,5');
    expect(await page.getByTestId('scenario-within').getAttribute('aria-invalid')).toBe('true');
    expect(await page.getByTestId('scenario-within-problem').textContent()).toBe('Здесь нужно целое число, без дробной части.');
    await page.getByTestId('save-scenario').click();
    await expect.poll(() => page.getByTestId('save-error').textContent()).toBe(kNotANumber);
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute('data-testid'))).toBe('scenario-within');
    expect(scenarioPosts).toEqual([]);
    await page.getByTestId('scenario-within').fill('30');
    await page.getByTestId('save-scenario').click();
    await expect.poll(() => page.getByTestId('scenario-notice').textContent()).toBe('Сохранено: версия 1.');
    expect(scenarioPosts).toHaveLength(1);
  });

  it('asks before discarding edits or clearing test events', async () => {
    const { page } = session();
    await page.getByTestId('scenario-cooldown').fill('75');
    page.once('dialog', (dialog) => void dialog.dismiss());
    await page.getByTestId('discard-scenario').click();
    expect(await page.getByTestId('scenario-cooldown').inputValue()).toBe('75');
    page.once('dialog', (dialog) => void dialog.accept());
    await page.getByTestId('discard-scenario').click();
    await expect.poll(() => page.getByTestId('scenario-cooldown').inputValue()).toBe('60');
    expect(await page.getByTestId('scenario-unsaved').count()).toBe(0);

    await page.getByTestId('add-event').click();
    await page.getByTestId('add-event').click();
    const events = page.getByTestId('test-events').locator('li.event-card');
    let asked = '';
    page.once('dialog', (dialog) => {
      asked = dialog.message();
      void dialog.dismiss();
    });
    await page.getByTestId('clear-events').click();
    expect(asked).toBe('Удалить все тестовые события (2)?');
    expect(await events.count()).toBe(2);
    page.once('dialog', (dialog) => void dialog.accept());
    await page.getByTestId('clear-events').click();
    expect(await events.count()).toBe(0);
  });

  it('asks before the top menu, Back or another scenario drop unsaved edits', async () => {
    const { page } = session();
    await page.getByTestId('scenario-name').fill('Дым или огонь у склада');
    page.once('dialog', (dialog) => void dialog.dismiss());
    await page.locator('.app-nav a[href="#/audit"]').click();
    expect(await hash()).toBe('#/scenarios');
    page.once('dialog', (dialog) => void dialog.dismiss());
    await page.goBack();
    await expect.poll(hash).toBe('#/scenarios');
    page.once('dialog', (dialog) => void dialog.dismiss());
    await page.getByTestId('template-touch').click();
    expect(await page.getByTestId('scenario-name').inputValue()).toBe('Дым или огонь у склада');

    let asked = '';
    page.once('dialog', (dialog) => {
      asked = dialog.message();
      void dialog.accept();
    });
    await page.locator('.app-nav a[href="#/audit"]').click();
    await expect.poll(hash).toBe('#/audit');
    expect(asked).toBe('Есть несохранённые изменения сценария. Уйти без сохранения?');
  });

  it('shows no raw codes, has no accessibility violations and no sideways scrolling in the editor', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/scenarios`);
    await page.getByTestId('template-touch').click();
    await page.getByTestId('save-scenario').click();
    await expect.poll(() => page.getByTestId('scenario-notice').textContent()).toBe('Сохранено: версия 1.');
    await page.getByTestId('add-event').click();
    await page.getByTestId('add-event').click();
    await page.getByTestId('simulate-scenario').click();
    await expect.poll(() => page.getByTestId('last-run').getByTestId('run-disposition').getAttribute('data-disposition')).toBe('review_required');
    const text = await page.locator('main').innerText();
    expect(text).not.toMatch(/review_required|person_near_object|control-room|awaiting_review|\bsequence\b|\bany:/);
    await expectNoAxeViolations(page, 'scenario editor with a run');
    await expectReflow(page, 'scenario editor', async (width) => {
      if (width === 390) await saveScreen(page, 'scenarios-phone');
    });
  });

  it('reported no page errors on the way', () => {
    expect(problems).toEqual([]);
  });
});
