import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { expectNoAxeViolations, expectReflow } from './accessibility';
import { kSampleCatalog, saveScreen, useConsole } from './launcher';

describe('reference catalog', () => {
  const session = useConsole({ catalog: kSampleCatalog });

  it('shows the reference notice and every model', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/catalog`);
    await page.getByTestId('catalog-models').waitFor();
    expect(await page.getByTestId('catalog-notice').getAttribute('data-mode')).toBe('reference');
    expect(await page.getByTestId('catalog-matches').textContent()).toBe('14');
  });

  it('filters by a brand facet, then by search text, and exports the filter', async () => {
    const { page } = session();
    const option = page.getByTestId('catalog-brand').locator('option', { hasText: 'Brightfield' });
    expect(await option.textContent()).toBe('Brightfield — 4');
    await page.getByTestId('catalog-brand').selectOption('Brightfield');
    await expect.poll(() => page.getByTestId('catalog-matches').textContent()).toBe('4');
    expect(await page.getByTestId('catalog-models').locator('tbody tr[data-model-id]').count()).toBe(4);
    // Facet counts cover the whole catalog whatever the filter.
    expect(await page.getByTestId('catalog-brand').locator('option', { hasText: 'Quellwerk' }).textContent()).toBe('Quellwerk — 3');
    await saveScreen(page, 'catalog');

    await page.getByTestId('catalog-brand').selectOption('');
    await page.getByTestId('catalog-search').fill('quellwerk q1');
    await page.getByRole('button', { name: 'Найти' }).click();
    await expect.poll(() => page.getByTestId('catalog-matches').textContent()).toBe('1');
    expect(await page.evaluate(() => window.location.hash)).toBe('#/catalog?q=quellwerk+q1');

    const [download] = await Promise.all([page.waitForEvent('download'), page.getByTestId('catalog-csv').click()]);
    const file = join(session().downloadDir, 'catalog.csv');
    await download.saveAs(file);
    const lines = readFileSync(file).subarray(3).toString('utf8').trimEnd().split('\n');
    expect(lines).toHaveLength(2);
    expect(lines[1].startsWith('Quellwerk,Q1 Encoder,')).toBe(true);
  });

  it('shows the server refusal of an invalid filter', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/catalog?codec=${'x'.repeat(41)}`);
    await expect.poll(() => page.getByRole('alert').first().textContent()).toContain('Фильтр справочника не принят');
    // No results of an earlier filter stay on screen after the failure.
    expect(await page.getByTestId('catalog-results').count()).toBe(0);
  });

  it('clamps a page past the end of the matches in the address', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/catalog?offset=100&limit=5`);
    await expect.poll(() => page.evaluate(() => window.location.hash)).toBe('#/catalog?offset=10&limit=5');
    await expect.poll(() => page.getByTestId('catalog-page').textContent()).toBe('Страница 3 из 3 (11–14)');
    await expectNoAxeViolations(page, 'reference catalog');
    await expectReflow(page, 'reference catalog');
    await saveScreen(page, 'catalog-phone', { width: 390 });
  });

  it('applies the search box after a pause and dims the old results while the new ones load', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/catalog`);
    await expect.poll(() => page.getByTestId('catalog-matches').textContent()).toBe('14');
    // Catalog answers come late, so the wait is seen.
    await page.route('**/api/v1/device-catalog?**', async (route) => {
      await new Promise((done) => setTimeout(done, 700));
      await route.continue();
    });
    try {
      await page.getByTestId('catalog-search').fill('quellwerk');
      await expect.poll(() => page.getByTestId('catalog-results').getAttribute('class')).toBe('stale');
      await expect.poll(() => page.getByTestId('catalog-matches').textContent()).toBe('3');
      expect(await page.getByTestId('catalog-results').getAttribute('class')).toBeNull();
      expect(await page.evaluate(() => window.location.hash)).toBe('#/catalog?q=quellwerk');
    } finally {
      await page.unroute('**/api/v1/device-catalog?**');
    }
    // Back: the box shows the text the list answers.
    await page.goBack();
    await expect.poll(() => page.getByTestId('catalog-matches').textContent()).toBe('14');
    expect(await page.getByTestId('catalog-search').inputValue()).toBe('');
  });
});
