import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { expectNoAxeViolations } from './accessibility';
import { saveScreen, useConsole } from './launcher';

describe('attendance', () => {
  const session = useConsole();

  it('shows the rows and the summary of the chosen day and site', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/attendance`);
    const rows = page.getByTestId('attendance-rows').locator('tbody tr[data-person-id]');
    await rows.first().waitFor();
    expect(await rows.count()).toBe(8);
    expect(await page.getByTestId('summary-total').textContent()).toBe('20 ч 25 мин');
    const first = rows.first();
    expect(await first.innerText()).toContain('07:58');
    await saveScreen(page, 'attendance');
    await saveScreen(page, 'attendance-phone', { width: 390 });

    await page.getByTestId('site-picker').selectOption('site-office');
    await expect.poll(() => rows.count()).toBe(1);
    expect(await page.evaluate(() => window.location.hash)).toBe('#/attendance?date=2026-10-24&siteId=site-office');
  });

  it('downloads the CSV with its byte-order mark and header', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/attendance?date=2026-10-24`);
    await page.getByTestId('attendance-rows').locator('tbody tr[data-person-id]').first().waitFor();
    const [download] = await Promise.all([page.waitForEvent('download'), page.getByTestId('attendance-csv').click()]);
    expect(download.suggestedFilename()).toBe('lumakor-demo-presence-2026-10-24.csv');
    const file = join(session().downloadDir, 'attendance.csv');
    await download.saveAs(file);
    const bytes = readFileSync(file);
    expect([...bytes.subarray(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
    const lines = bytes.subarray(3).toString('utf8').split('\n');
    expect(lines[0]).toBe('mode,date,person_id,name,department,first_entry,last_exit,confirmed_presence_minutes,status,open_interval,issues');
    expect(lines[1].startsWith('demo,2026-10-24,person-1,')).toBe(true);
  });

  it('applies a date typed from the keyboard whole, once, when the operator presses Enter', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/attendance?date=2026-10-24`);
    await page.getByTestId('attendance-rows').locator('tbody tr[data-person-id]').first().waitFor();
    await page.evaluate(() => {
      const seen: string[] = [];
      (window as unknown as { seenHashes: string[] }).seenHashes = seen;
      window.addEventListener('hashchange', () => seen.push(window.location.hash));
    });
    const field = page.getByTestId('attendance-date');
    // The order of the field's segments follows the browser's locale: the
    // first two digits tell whether it starts with the day or the month.
    await field.focus();
    await page.keyboard.type('11');
    const monthFirst = (await field.inputValue()) === '2026-11-24';
    await page.keyboard.type(monthFirst ? '242025' : '112025');
    await page.keyboard.press('Enter');
    const typed = monthFirst ? '2025-11-24' : '2025-11-11';
    await expect.poll(() => page.evaluate(() => window.location.hash)).toBe(`#/attendance?date=${typed}`);
    expect(await field.inputValue()).toBe(typed);
    expect(await page.evaluate(() => (window as unknown as { seenHashes: string[] }).seenHashes)).toEqual([`#/attendance?date=${typed}`]);
  });

  it('marks a year the demo cannot hold and does not ask the server for it', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/attendance?date=2026-10-24`);
    await page.getByTestId('attendance-rows').locator('tbody tr[data-person-id]').first().waitFor();
    const asked: string[] = [];
    page.on('request', (request) => {
      if (request.url().includes('/api/v1/attendance')) asked.push(request.url());
    });
    const field = page.getByTestId('attendance-date');
    await field.focus();
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    // Only two digits reach the year segment: 0025.
    await page.keyboard.type('25');
    await page.keyboard.press('Enter');
    await page.getByTestId('attendance-date-error').waitFor();
    expect(await page.getByTestId('attendance-date-error').textContent()).toContain('Год 0025 вне демо');
    expect(await field.getAttribute('aria-invalid')).toBe('true');
    expect(await page.evaluate(() => window.location.hash)).toBe('#/attendance?date=2026-10-24');
    await expectNoAxeViolations(page, 'attendance with a flagged year');
    expect(asked).toEqual([]);
  });
});
