// The dashboard as a review queue: kept current while open, worked from the
// keyboard, with reversals asked about and the operator's site kept.
import { describe, expect, it } from 'vitest';
import { expectNoAxeViolations } from './accessibility';
import { saveScreen, useConsole } from './launcher';

/** Reviews an event through the API, as another tab or operator would. */
async function reviewThroughApi(baseUrl: string, eventId: string, decision: 'confirm' | 'dismiss') {
  const answer = await fetch(`${baseUrl}/api/v1/events/${eventId}/review`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ decision }),
  });
  expect(answer.status).toBe(200);
}

describe('review queue on the dashboard', () => {
  const session = useConsole();
  const status = (eventId: string) => session().page.locator(`tr[data-event-id="${eventId}"] [data-status]`).getAttribute('data-status');

  it('names the site of each event camera and leads with what waits, above the fold at 1366×768', async () => {
    const { page, baseUrl } = session();
    await page.setViewportSize({ width: 1366, height: 768 });
    await page.goto(`${baseUrl}/#/`);
    await page.getByTestId('event-feed').waitFor();
    expect(await page.locator('tr[data-event-id="event-face-1"]').getByTestId('event-camera').innerText()).toBe('Главный вход\nЦентр · Офис');
    expect(await page.locator('tr[data-event-id="event-exit-3"]').getByTestId('event-camera').innerText()).toBe('Главный вход\nСевер · Бизнес-центр');
    const pendingRows = page.locator('tr.pending');
    expect(await pendingRows.count()).toBe(3);
    const lastPending = await pendingRows.last().boundingBox();
    expect(lastPending!.y + lastPending!.height).toBeLessThanOrEqual(768);
    expect(await page.getByTestId('header-pending').innerText()).toBe('На проверке: 3');
    await expect.poll(() => page.title()).toBe('(3) Обзор · lumaKor демо');
    await saveScreen(page, 'dashboard-queue');
    await saveScreen(page, 'dashboard-phone', { width: 390 });
  });

  it('moves focus to the next waiting event after a decision made from the keyboard', async () => {
    const { page } = session();
    await page.locator('tr[data-event-id="event-face-1"] button.decide-confirm').focus();
    await page.keyboard.press('Enter');
    await expect.poll(() => status('event-face-1')).toBe('confirmed');
    await expect
      .poll(() => page.evaluate(() => document.activeElement?.closest('tr')?.getAttribute('data-event-id')))
      .toBe('event-exit-3');
    expect(await page.getByTestId('review-announcement').textContent()).toContain('Ожидают проверки: 2');
    await expect.poll(() => page.getByTestId('header-pending').innerText()).toBe('На проверке: 2');
    await expect.poll(() => page.title()).toBe('(2) Обзор · lumaKor демо');
  });

  it('shows a review made elsewhere within 5 s', async () => {
    const { page, baseUrl } = session();
    expect(await status('event-exit-3')).toBe('pending');
    const started = Date.now();
    await reviewThroughApi(baseUrl, 'event-exit-3', 'confirm');
    await expect.poll(() => status('event-exit-3'), { timeout: 5_000, interval: 100 }).toBe('confirmed');
    const elapsed = Date.now() - started;
    console.log(`review made through the API shown on the dashboard after ${elapsed} ms`);
    expect(elapsed).toBeLessThan(5_000);
    await expect.poll(() => page.getByTestId('header-pending').innerText()).toBe('На проверке: 1');
  });

  it('asks before reversing a decision, and changes nothing when the operator keeps it', async () => {
    const { page } = session();
    const row = page.locator('tr[data-event-id="event-exit-3"]');
    const presence = page.getByTestId('dashboard-attendance').locator('tr[data-person-id="person-3"]').getByTestId('presence-minutes');
    const minutes = await presence.textContent();
    expect(minutes).not.toBe('0 мин');

    await row.getByRole('button', { name: /^Отклонить/ }).click();
    const question = row.getByTestId('reversal-question');
    await question.waitFor();
    expect(await question.innerText()).toContain('Посещаемость и трафик пересчитаются');
    await expectNoAxeViolations(page, 'dashboard asking about a reversal');
    await page.keyboard.press('Escape');
    expect(await question.count()).toBe(0);
    await expect.poll(() => page.evaluate(() => document.activeElement?.className)).toContain('decide-dismiss');
    await row.getByRole('button', { name: /^Отклонить/ }).click();
    await question.getByRole('button', { name: 'Оставить как есть' }).click();
    expect(await question.count()).toBe(0);
    expect(await status('event-exit-3')).toBe('confirmed');
    expect(await presence.textContent()).toBe(minutes);

    await row.getByRole('button', { name: /^Отклонить/ }).click();
    await row.getByTestId('reversal-yes').click();
    await expect.poll(() => status('event-exit-3')).toBe('dismissed');
    await expect.poll(() => presence.textContent()).toBe('0 мин');
  });

  it('keeps the chosen site in the attendance panel after a review', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/?siteId=site-north`);
    await page.locator('tr[data-event-id="event-entry-5"]').waitFor();
    await page.locator('tr[data-event-id="event-entry-5"] button.decide-confirm').click();
    await expect.poll(() => status('event-entry-5')).toBe('confirmed');
    const report = (await (await fetch(`${baseUrl}/api/v1/attendance?siteId=site-north`)).json()) as { rows: unknown[] };
    expect(await page.locator('h2', { hasText: 'Посещаемость за' }).innerText()).toBe('Посещаемость за 2026-10-24 — Север · Бизнес-центр');
    expect(await page.getByTestId('dashboard-attendance').locator('tr[data-person-id]').count()).toBe(report.rows.length);
  });

  it('stops reading the server while the page is hidden and reads it at once when it shows again', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/`);
    await page.getByTestId('event-feed').waitFor();
    const reads: number[] = [];
    page.on('request', (request) => {
      if (request.url().includes('/api/v1/bootstrap')) reads.push(Date.now());
    });
    const setVisibility = (state: 'hidden' | 'visible') =>
      page.evaluate((value) => {
        Object.defineProperty(document, 'visibilityState', { value, configurable: true });
        document.dispatchEvent(new Event('visibilitychange'));
      }, state);
    await setVisibility('hidden');
    reads.length = 0;
    await page.waitForTimeout(4_000);
    expect(reads).toEqual([]);
    await setVisibility('visible');
    await expect.poll(() => reads.length, { timeout: 1_000 }).toBeGreaterThan(0);
  });
});
