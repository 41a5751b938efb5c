import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startConsole, type ConsoleSession } from './launcher';

describe('console shell', () => {
  let session: ConsoleSession;
  beforeAll(async () => {
    session = await startConsole();
  });
  afterAll(async () => {
    await session?.stop();
  });

  it('serves the console with the notice and the navigation, without errors', async () => {
    const { page } = session;
    const problems: string[] = [];
    page.on('pageerror', (error) => problems.push(error.message));
    page.on('console', (message) => {
      if (message.type() === 'error') problems.push(message.text());
    });
    await page.reload();
    await expect.poll(() => page.getByTestId('fictional-notice').isVisible()).toBe(true);
    expect(await page.locator('.app-nav a').count()).toBeGreaterThanOrEqual(6);
    await page.locator('.app-nav a', { hasText: 'Журнал аудита' }).click();
    await expect.poll(() => page.evaluate(() => window.location.hash)).toBe('#/audit');
    expect(problems).toEqual([]);
  });
});
