import { describe, expect, it } from 'vitest';
import { useConsole } from './launcher';

describe('console shell', () => {
  const session = useConsole();

  it('opens every screen with the notice, without script errors or policy violations', async () => {
    const { page } = session();
    const problems: string[] = [];
    page.on('pageerror', (error) => problems.push(error.message));
    page.on('console', (message) => {
      if (message.type() === 'error') problems.push(message.text());
    });
    await page.reload();
    const links = page.locator('.app-nav a');
    const count = await links.count();
    expect(count).toBeGreaterThanOrEqual(6);
    for (let i = 0; i < count; i++) {
      const link = links.nth(i);
      await link.click();
      await expect.poll(() => page.evaluate(() => window.location.hash)).toBe(await link.getAttribute('href'));
      expect(await link.getAttribute('aria-current')).toBe('page');
      expect(await page.getByTestId('fictional-notice').isVisible()).toBe(true);
      await page.locator('main h1').waitFor();
    }
    // Let the last screen's requests settle before judging.
    await page.waitForLoadState('networkidle');
    expect(problems).toEqual([]);
  });

  it('answers an unknown screen inside the console', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/no-such-screen`);
    expect(await page.locator('main h1').textContent()).toBe('Нет такого экрана');
  });
});
