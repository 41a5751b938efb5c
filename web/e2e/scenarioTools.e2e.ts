// Scenarios from the list: on and off with the revision shown (a save made
// elsewhere meanwhile is asked about, never overwritten), a copy as a new
// draft, export to a JSON file and import of one as a new scenario.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { expectNoAxeViolationsInBothThemes, expectReflow } from './accessibility';
import { saveScreenInBothThemes, useConsole } from './launcher';

interface StoredScenario {
  id: string;
  revision: number;
  name: string;
  enabled: boolean;
}

describe('scenarios from the list', () => {
  const session = useConsole();
  const stored = async () => ((await (await fetch(`${session().baseUrl}/api/v1/scenarios`)).json()) as { scenarios: StoredScenario[] }).scenarios;
  const saveThroughApi = async (scenario: StoredScenario) => {
    const answer = await fetch(`${session().baseUrl}/api/v1/scenarios`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(scenario) });
    expect(answer.status).toBe(200);
  };
  let id = '';

  it('turns a scenario off and on from the list, each a save of the revision shown', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/scenarios`);
    await page.getByTestId('template-fire').click();
    await page.getByTestId('save-scenario').click();
    await expect.poll(() => page.getByTestId('scenario-notice').textContent()).toBe('Сохранено: версия 1.');
    id = (await stored())[0].id;
    const toggle = page.getByTestId(`enable-${id}`);
    await toggle.waitFor();
    expect(await toggle.isChecked()).toBe(true);
    await toggle.focus();
    await page.keyboard.press('Space');
    await expect.poll(() => page.getByTestId('scenario-notice').textContent()).toBe('Сценарий «Дым или огонь» выключен: версия 2.');
    expect((await stored())[0]).toMatchObject({ enabled: false, revision: 2 });
    await expect.poll(() => toggle.isChecked()).toBe(false);
    // The editor, which held no edits, shows the new version.
    expect(await page.getByTestId('scenario-enabled').isChecked()).toBe(false);
    expect(await page.evaluate(() => document.activeElement?.getAttribute('data-testid'))).toBe(`enable-${id}`);
  });

  it('asks, and overwrites nothing, when the scenario was saved elsewhere since the list showed it', async () => {
    const { page } = session();
    const [now] = await stored();
    await saveThroughApi({ ...now, name: 'Дым или огонь · склад' });
    const toggle = page.getByTestId(`enable-${id}`);
    await toggle.focus();
    await page.keyboard.press('Space');
    const question = page.getByTestId('toggle-question');
    await question.waitFor();
    expect(await question.innerText()).toContain('сохранён в другом месте (версия 3, сейчас выключен). Ваше изменение не сохранено. Всё равно включить версию 3?');
    expect((await stored())[0]).toMatchObject({ name: 'Дым или огонь · склад', enabled: false, revision: 3 });
    await expectNoAxeViolationsInBothThemes(page, 'toggle question');
    await page.getByTestId('toggle-yes').click();
    await expect.poll(async () => (await stored())[0]).toMatchObject({ name: 'Дым или огонь · склад', enabled: true, revision: 4 });
  });

  it('duplicates a scenario into a new draft', async () => {
    const { page } = session();
    await page.getByTestId(`duplicate-${id}`).click();
    await expect.poll(() => page.getByTestId('scenario-name').inputValue()).toBe('Копия: Дым или огонь · склад');
    expect(await page.getByTestId('scenario-unsaved').isVisible()).toBe(true);
    await page.getByTestId('save-scenario').click();
    await expect.poll(() => page.getByTestId('scenario-notice').textContent()).toBe('Сохранено: версия 1.');
    expect((await stored()).map((s) => s.name).sort()).toEqual(['Дым или огонь · склад', 'Копия: Дым или огонь · склад']);
  });

  it('exports a scenario to a file and imports it back as a new one, disabled', async () => {
    const { page, downloadDir } = session();
    const [download] = await Promise.all([page.waitForEvent('download'), page.getByTestId(`export-${id}`).click()]);
    expect(download.suggestedFilename()).toBe('scenario-Дым-или-огонь-склад.json');
    const file = join(downloadDir, 'exported.json');
    await download.saveAs(file);
    const exported = JSON.parse(readFileSync(file, 'utf8')) as StoredScenario;
    expect(exported).toMatchObject({ id, name: 'Дым или огонь · склад', revision: 4 });

    await page.getByTestId('import-scenario').setInputFiles(file);
    await expect.poll(() => page.getByTestId('scenario-notice').textContent()).toBe('Импортирован новый сценарий «Дым или огонь · склад», версия 1, выключенным.');
    const all = await stored();
    expect(all.length).toBe(3);
    expect(all.filter((s) => s.name === 'Дым или огонь · склад').map((s) => s.enabled).sort()).toEqual([false, true]);
    await expectNoAxeViolationsInBothThemes(page, 'scenario list with its tools');
    const widths = await expectReflow(page, 'scenario list with its tools');
    console.log(`scenario list: page ${widths[390]} px wide at 390, ${widths[683]} px at 683`);
    await saveScreenInBothThemes(page, 'scenarios-tools');
  });

  it('shows what the server refuses in an imported file beside its field, and says what is not a scenario', async () => {
    const { page, downloadDir } = session();
    const bad = join(downloadDir, 'bad.json');
    const exported = JSON.parse(readFileSync(join(downloadDir, 'exported.json'), 'utf8')) as Record<string, unknown>;
    writeFileSync(bad, JSON.stringify({ ...exported, cooldownSeconds: 999_999, owner: 'x' }));
    await page.getByTestId('import-scenario').setInputFiles(bad);
    await page.getByTestId('scenario-error-thresholds').waitFor();
    expect(await page.getByTestId('scenario-notice').textContent()).toContain('Не взяты поля, которых у сценария нет: owner.');
    expect(await page.getByTestId('scenario-unsaved').isVisible()).toBe(true);
    expect((await stored()).length).toBe(3);
    await expectNoAxeViolationsInBothThemes(page, 'imported scenario refused');

    const notJson = join(downloadDir, 'not.json');
    writeFileSync(notJson, 'name: fire');
    page.once('dialog', (dialog) => void dialog.accept());
    await page.getByTestId('import-scenario').setInputFiles(notJson);
    await expect.poll(() => page.getByTestId('action-error').textContent()).toBe('Файл «not.json» не импортирован. Файл не читается как JSON.');
  });
});
