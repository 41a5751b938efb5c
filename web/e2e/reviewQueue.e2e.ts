// The dashboard as a review queue: kept current while open, worked from the
// keyboard, with reversals asked about and the operator's site kept.
import { describe, expect, it } from 'vitest';
import { expectNoAxeViolations } from './accessibility';
import { reviewThroughApi, saveScreen, useConsole } from './launcher';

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

describe('review queue: acting on the event the operator saw', () => {
  const session = useConsole();
  const status = (eventId: string) => session().page.locator(`tr[data-event-id="${eventId}"] [data-status]`).getAttribute('data-status');
  const order = () => session().page.getByTestId('event-feed').locator('tbody tr').evaluateAll((rows) => rows.map((row) => row.getAttribute('data-event-id')));
  /** The event whose row is under a point of the page. */
  const rowAt = (x: number, y: number) =>
    session().page.evaluate(([px, py]) => document.elementFromPoint(px, py)?.closest('tr')?.getAttribute('data-event-id') ?? null, [x, y]);
  const serverStatus = async (eventId: string) => {
    const view = (await (await fetch(`${session().baseUrl}/api/v1/bootstrap`)).json()) as { events: { id: string; reviewStatus: string }[] };
    return view.events.find((e) => e.id === eventId)?.reviewStatus;
  };

  it('keeps the rows in place under the pointer while another client decides', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/`);
    await page.getByTestId('event-feed').waitFor();
    expect((await order()).slice(0, 3)).toEqual(['event-face-1', 'event-exit-3', 'event-entry-5']);
    // The pointer rests on "Подтвердить" of the second pending event.
    const button = page.locator('tr[data-event-id="event-exit-3"] button.decide-confirm');
    const box = (await button.boundingBox())!;
    const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
    await page.mouse.move(x, y);

    await reviewThroughApi(baseUrl, 'event-face-1', 'confirm');
    await expect.poll(() => status('event-face-1'), { timeout: 5_000 }).toBe('confirmed');
    // The first row changed where it is, marked, and nothing moved: the pointer is still on the same event.
    expect((await order()).slice(0, 3)).toEqual(['event-face-1', 'event-exit-3', 'event-entry-5']);
    expect(await page.locator('tr[data-event-id="event-face-1"]').getByTestId('changed-elsewhere').textContent()).toBe(', изменено в другом месте');
    expect(await page.getByTestId('queue-changed').textContent()).toBe('1');
    // Not even a pixel: the button is where the pointer left it.
    expect(await button.boundingBox()).toEqual(box);
    expect(await rowAt(x, y)).toBe('event-exit-3');
    expect(await page.getByTestId('queue-apply').isVisible()).toBe(true);
    await expectNoAxeViolations(page, 'review queue held under the pointer');

    await page.mouse.down();
    await page.mouse.up();
    await expect.poll(() => serverStatus('event-exit-3')).toBe('confirmed');
    expect(await serverStatus('event-entry-5')).toBe('pending');
    // Once the operator leaves the queue it takes its usual order again.
    await page.mouse.move(5, 5);
    await page.locator('main h1').evaluate((h1: HTMLElement) => {
      h1.tabIndex = -1;
      h1.focus();
    });
    await expect.poll(async () => (await order())[0]).toBe('event-entry-5');
  });

  it('keeps the focused row in place too, and the focus on its button', async () => {
    const { page, baseUrl } = session();
    expect((await order()).slice(0, 2)).toEqual(['event-entry-5', 'event-face-1']);
    await page.locator('tr[data-event-id="event-exit-3"] button.decide-dismiss').focus();
    const before = await order();
    // Another client confirms the one pending event above: it would sink below the focused row.
    await reviewThroughApi(baseUrl, 'event-entry-5', 'confirm');
    await expect.poll(() => status('event-entry-5'), { timeout: 5_000 }).toBe('confirmed');
    expect(await order()).toEqual(before);
    expect(await page.evaluate(() => document.activeElement?.closest('tr')?.getAttribute('data-event-id'))).toBe('event-exit-3');
  });
});

describe('review queue: a decision made elsewhere since the console showed it', () => {
  const session = useConsole();
  const status = (eventId: string) => session().page.locator(`tr[data-event-id="${eventId}"] [data-status]`).getAttribute('data-status');
  const serverStatus = async (eventId: string) => {
    const view = (await (await fetch(`${session().baseUrl}/api/v1/bootstrap`)).json()) as { events: { id: string; reviewStatus: string }[] };
    return view.events.find((e) => e.id === eventId)?.reviewStatus;
  };
  const reviewAudit = async () => {
    const log = (await (await fetch(`${session().baseUrl}/api/v1/audit`)).json()) as { entries: { action: string; targetId: string; before: string; after: string }[] };
    return log.entries.filter((e) => e.action === 'event.review').map((e) => `${e.targetId}: ${e.before} → ${e.after}`);
  };

  it('asks before confirming an event another operator dismissed since the console showed it', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/`);
    await page.getByTestId('event-feed').waitFor();
    // The console stops reading the server (a hidden page), so it still shows the event pending.
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    expect(await status('event-entry-5')).toBe('pending');
    await reviewThroughApi(baseUrl, 'event-entry-5', 'dismiss');
    const reviewsBefore = await reviewAudit();

    const row = page.locator('tr[data-event-id="event-entry-5"]');
    await row.locator('button.decide-confirm').click();
    const question = row.getByTestId('reversal-question');
    await question.waitFor();
    expect(await question.innerText()).toContain('Пока вы смотрели, событие отклонено в другом месте (вы видели: ожидает проверки). Подтвердить его?');
    // Nothing was overridden, and the row shows the decision made elsewhere.
    expect(await serverStatus('event-entry-5')).toBe('dismissed');
    expect(await reviewAudit()).toEqual(reviewsBefore);
    expect(await status('event-entry-5')).toBe('dismissed');
    await expectNoAxeViolations(page, 'question after a decision made elsewhere');

    // Confirming knowingly applies on the decision now shown.
    await row.getByTestId('reversal-yes').click();
    await expect.poll(() => serverStatus('event-entry-5')).toBe('confirmed');
    expect((await reviewAudit()).slice(reviewsBefore.length)).toEqual(['event-entry-5: dismissed → confirmed']);
  });

  it('says so, and asks nothing, when another operator already made the same decision', async () => {
    const { page, baseUrl } = session();
    // Still hidden: the console shows event-entry-5 confirmed.
    await reviewThroughApi(baseUrl, 'event-entry-5', 'dismiss');
    const row = page.locator('tr[data-event-id="event-entry-5"]');
    await row.getByRole('button', { name: /^Отклонить/ }).click();
    await row.getByTestId('reversal-yes').click();
    await expect.poll(() => page.getByTestId('review-announcement').textContent()).toContain('уже отклонено в другом месте');
    expect(await row.getByTestId('reversal-question').count()).toBe(0);
    expect(await status('event-entry-5')).toBe('dismissed');
  });
});
