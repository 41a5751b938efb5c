// The colour theme: the system's unless the operator picks one, remembered;
// and in forced colours, the marks that only a colour told apart keep a
// shape or a colour of their own.
import { describe, expect, it } from 'vitest';
import { expectNoAxeViolations } from './accessibility';
import { saveScreenInBothThemes, useConsole } from './launcher';

describe('colour theme', () => {
  const session = useConsole();
  const theme = () => session().page.evaluate(() => document.documentElement.dataset.theme);
  const background = () => session().page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor);

  it('follows the system, and a choice from the header is remembered over it', async () => {
    const { page, baseUrl } = session();
    await page.emulateMedia({ colorScheme: 'dark' });
    await page.goto(`${baseUrl}/#/`);
    await page.getByTestId('event-feed').waitFor();
    // The page is open already: it follows the change of the system's theme.
    await expect.poll(theme).toBe('dark');
    expect(await background()).toBe('rgb(17, 22, 29)');
    await page.emulateMedia({ colorScheme: 'light' });
    await expect.poll(theme).toBe('light');

    await page.getByTestId('theme-switch').selectOption('dark');
    expect(await theme()).toBe('dark');
    await page.reload();
    await page.getByTestId('event-feed').waitFor();
    expect(await theme()).toBe('dark');
    expect(await page.getByTestId('theme-switch').inputValue()).toBe('dark');
    await expectNoAxeViolations(page, 'dashboard, dark theme chosen');
    await page.getByTestId('theme-switch').selectOption('system');
    expect(await theme()).toBe('light');
  });

  it('keeps the legends, zone colours and focus rings readable in forced colours', async () => {
    const { page, baseUrl } = session();
    await page.emulateMedia({ forcedColors: 'active' });
    try {
      await page.goto(`${baseUrl}/#/cameras/site-north-camera-1/recording`);
      await page.getByTestId('add-zone').click();
      const swatch = page.locator('.zone-table .swatch').first();
      await swatch.waitFor();
      const style = await swatch.evaluate((element) => {
        const css = getComputedStyle(element);
        return { adjust: css.getPropertyValue('forced-color-adjust'), background: css.backgroundColor, outline: css.outlineStyle };
      });
      expect(style).toEqual({ adjust: 'none', background: 'rgb(30, 122, 60)', outline: 'solid' });
      const zone = await page.locator('polygon.zone').first().evaluate((element) => getComputedStyle(element).fill);
      expect(zone).toBe('rgb(30, 122, 60)');
      await page.getByTestId('add-zone').focus();
      await page.keyboard.press('Shift+Tab');
      await page.keyboard.press('Tab');
      const ring = await page.getByTestId('add-zone').evaluate((element) => getComputedStyle(element).outlineStyle + ' ' + getComputedStyle(element).outlineWidth);
      expect(ring).toBe('solid 3px');
      // The zone added above is left unsaved: the question before leaving is answered.
      page.once('dialog', (dialog) => void dialog.accept());
      await page.goto(`${baseUrl}/#/traffic`);
      const legend = page.locator('.legend .swatch.people');
      await legend.waitFor();
      expect(await legend.evaluate((element) => getComputedStyle(element).backgroundColor)).toBe('rgb(31, 95, 168)');
    } finally {
      await page.emulateMedia({ forcedColors: 'none' });
    }
  });

  it('takes the screenshots of the dark theme of the screens that changed most', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/`);
    await page.getByTestId('event-feed').waitFor();
    await saveScreenInBothThemes(page, 'dashboard-theme');
    await page.goto(`${baseUrl}/#/traffic`);
    await page.getByTestId('traffic-chart').waitFor();
    await saveScreenInBothThemes(page, 'traffic-theme');
  });
});
