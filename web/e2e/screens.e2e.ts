// Every screen of the console against the accessibility audit and reflow.
import { describe, expect, it } from 'vitest';
import { expectNoAxeViolations, expectNoAxeViolationsInBothThemes, expectReflow } from './accessibility';
import { saveScreen, useConsole } from './launcher';

/** Each screen's address, what shows that its data arrived, and the phone screenshot no other test takes. */
const kScreens = [
  { name: 'dashboard', hash: '#/', ready: '[data-testid="event-feed"]' },
  { name: 'traffic', hash: '#/traffic', ready: '[data-testid="traffic-chart"]', phone: 'traffic-phone' },
  { name: 'attendance', hash: '#/attendance', ready: '[data-testid="attendance-rows"]' },
  { name: 'registration', hash: '#/registration', ready: '[data-testid="people-list"]', phone: 'registration-phone' },
  { name: 'catalog (not installed)', hash: '#/catalog', ready: '[data-testid="catalog-notice"]' },
  { name: 'audit', hash: '#/audit', ready: '[data-testid="audit-log"]', phone: 'audit-phone' },
  { name: 'recording (no camera)', hash: '#/recording', ready: 'main h1' },
  { name: 'recording', hash: '#/cameras/site-north-camera-1/recording', ready: '[data-testid="zone-picture"]' },
  { name: 'camera page', hash: '#/cameras/site-north-camera-1', ready: '[data-testid="zone-preview"]' },
  { name: 'scenarios', hash: '#/scenarios', ready: '[data-testid="templates"] button' },
  { name: 'unknown screen', hash: '#/no-such-screen', ready: 'main h1' },
];

describe('every screen', () => {
  const session = useConsole();

  it.each(kScreens)('$name: no axe violation (desktop and phone), no sideways page scroll at 390 and 683 px', async ({ name, hash, ready, phone }: { name: string; hash: string; ready: string; phone?: string }) => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/${hash}`);
    await page.locator(ready).first().waitFor();
    await page.waitForLoadState('networkidle');
    const axe = await expectNoAxeViolationsInBothThemes(page, name);
    const widths = await expectReflow(page, name);
    console.log(`${name}: page ${widths[390]} px wide at 390, ${widths[683]} px at 683; axe violations ${JSON.stringify(axe)}`);
    if (phone) await saveScreen(page, phone, { width: 390 });
    // The phone layout (folded menu, tables as cards) is audited too.
    await page.setViewportSize({ width: 390, height: 800 });
    try {
      await expectNoAxeViolations(page, `${name} at 390 px`);
    } finally {
      await page.setViewportSize({ width: 1280, height: 900 });
    }
  });

  it('offers a skip link to the screen and moves focus to the heading of a screen opened from the menu', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/`);
    await page.reload();
    await page.getByTestId('event-feed').waitFor();
    await page.keyboard.press('Tab');
    const skip = page.getByRole('link', { name: 'Перейти к содержимому' });
    expect(await skip.evaluate((link) => link === document.activeElement)).toBe(true);
    await page.keyboard.press('Enter');
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('Обзор демонстрационного дня');

    await page.locator('.app-nav a', { hasText: 'Трафик' }).click();
    await expect.poll(() => page.evaluate(() => document.activeElement?.tagName + ' ' + document.activeElement?.textContent)).toBe('H1 Люди и транспорт');
  });

  it('folds the navigation behind a menu button on a phone', async () => {
    const { page, baseUrl } = session();
    await page.setViewportSize({ width: 390, height: 800 });
    try {
      await page.goto(`${baseUrl}/#/`);
      const toggle = page.getByRole('button', { name: 'Меню' });
      expect(await page.locator('.app-nav').isVisible()).toBe(false);
      await toggle.click();
      expect(await toggle.getAttribute('aria-expanded')).toBe('true');
      await page.locator('.app-nav a', { hasText: 'Посещаемость' }).click();
      await page.getByTestId('attendance-rows').waitFor();
      expect(await page.locator('.app-nav').isVisible()).toBe(false);
    } finally {
      await page.setViewportSize({ width: 1280, height: 900 });
    }
  });

  it('shows a server without a catalog as a notice, with search, filters and export disabled', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/catalog`);
    const notice = page.getByTestId('catalog-notice');
    await notice.waitFor();
    expect(await notice.getAttribute('class')).toBe('banner-info');
    expect(await page.getByTestId('catalog-search').isDisabled()).toBe(true);
    expect(await page.getByTestId('catalog-brand').isDisabled()).toBe(true);
    expect(await page.getByTestId('catalog-csv').isDisabled()).toBe(true);
    expect(await page.getByRole('alert').count()).toBe(0);
  });
});
