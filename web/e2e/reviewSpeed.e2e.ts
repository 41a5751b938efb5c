// The review queue at an operator's speed: filters kept in the address,
// decisions on many events at once, the keys, and undoing a decision. Keys
// only, where the feature is meant for the keyboard.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { expectNoAxeViolationsInBothThemes, expectReflow } from './accessibility';
import { reviewThroughApi, saveScreenInBothThemes, useConsole } from './launcher';

/** How many pending events the keyboard test adds to the three of the demo day. */
const kExtraPending = 20;

/** Adds pending face-match candidates at a camera of the north site, a minute apart before the demo clock. */
function addPendingEvents(state: Record<string, unknown>) {
  const events = state.events as Record<string, unknown>[];
  for (let i = 1; i <= kExtraPending; i++) {
    events.push({
      id: `event-extra-${String(i).padStart(2, '0')}`,
      siteId: 'site-north',
      cameraId: 'site-north-camera-3',
      type: 'face_match',
      occurredAt: `2026-10-24T13:${String(10 + i).padStart(2, '0')}:00+10:00`,
      confidence: 0.71,
      reviewStatus: 'pending',
      title: `Кандидат совпадения № ${i} · вымышленный пример`,
    });
  }
}

async function serverEvents(baseUrl: string) {
  const view = (await (await fetch(`${baseUrl}/api/v1/bootstrap`)).json()) as { events: { id: string; reviewStatus: string }[] };
  return new Map(view.events.map((e) => [e.id, e.reviewStatus]));
}

const focusedRow = (page: Page) => page.evaluate(() => document.activeElement?.closest('tr')?.getAttribute('data-event-id') ?? null);
const focusedTestId = (page: Page) => page.evaluate(() => document.activeElement?.getAttribute('data-testid') ?? null);
const status = (page: Page, id: string) => page.locator(`tr[data-event-id="${id}"] [data-status]`).getAttribute('data-status');
const hideFromPolls = (page: Page) =>
  page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });

describe('review queue from the keyboard', () => {
  const session = useConsole({ editState: addPendingEvents });

  it(`reviews ${kExtraPending} pending events with one key each, after three keys to reach the queue`, async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/`);
    await page.reload();
    await page.getByTestId('event-feed').waitFor();
    expect(await page.getByTestId('header-pending').innerText()).toBe(`На проверке: ${3 + kExtraPending}`);
    const keys: string[] = [];
    const press = async (key: string) => {
      keys.push(key);
      await page.keyboard.press(key);
    };
    // The skip link, then the header's count, which leads into the queue.
    await press('Tab');
    await press('Tab');
    expect(await focusedTestId(page)).toBe('header-pending');
    await press('Enter');
    await expect.poll(() => focusedRow(page)).not.toBeNull();
    const started = Date.now();
    const decided: string[] = [];
    for (let i = 0; i < kExtraPending; i++) {
      const row = (await focusedRow(page))!;
      decided.push(row);
      await press(i % 4 === 3 ? 'd' : 'c');
      // The focus moves on to the next event that waits once the server has answered.
      await expect.poll(() => focusedRow(page)).not.toBe(row);
    }
    const elapsed = Date.now() - started;
    const onServer = await serverEvents(baseUrl);
    expect(decided.map((id) => onServer.get(id))).toEqual(decided.map((_, i) => (i % 4 === 3 ? 'dismissed' : 'confirmed')));
    expect(new Set(decided).size).toBe(kExtraPending);
    console.log(`keystrokes for ${kExtraPending} reviews: ${keys.length} (${(keys.length / kExtraPending).toFixed(2)} each, 3 of them to reach the queue), ${elapsed} ms`);
    expect(keys.length).toBeLessThanOrEqual(2 * kExtraPending);
    await expect.poll(() => page.getByTestId('header-pending').innerText()).toBe('На проверке: 3');
    expect(await page.getByTestId('review-announcement').textContent()).toContain('Ожидают проверки: 3.');
  });

  it('reads the dashboard answer once per poll for the header and the dashboard together', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/`);
    await page.reload();
    await page.getByTestId('event-feed').waitFor();
    const reads: string[] = [];
    const onRequest = (request: { url: () => string }) => {
      const url = new URL(request.url());
      if (url.pathname.startsWith('/api/')) reads.push(url.pathname + url.search);
    };
    page.on('request', onRequest);
    await page.waitForTimeout(6_500);
    page.off('request', onRequest);
    console.log(`API reads in 6.5 s with the header and the dashboard open: ${reads.length} (${reads.join(', ')})`);
    // Two polls of 3 s each, three at most with the timers' drift; every one the same shared answer.
    expect(reads.length).toBeGreaterThanOrEqual(2);
    expect(reads.length).toBeLessThanOrEqual(3);
    expect(new Set(reads)).toEqual(new Set(['/api/v1/bootstrap']));
  });

  it('moves with the arrows and j/k, selects with x and Ctrl+A, lists the keys with ?, and leaves letters alone outside the queue', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/?status=pending`);
    await page.reload();
    await page.getByTestId('event-feed').waitFor();
    await expect.poll(() => page.getByTestId('event-feed').locator('tbody tr').count()).toBe(3);
    const rows = await page.getByTestId('event-feed').locator('tbody tr').evaluateAll((all) => all.map((r) => r.getAttribute('data-event-id')));
    await page.getByTestId('select-all').focus();
    await page.keyboard.press('ArrowDown');
    expect(await focusedRow(page)).toBe(rows[0]);
    expect(await focusedTestId(page)).toBe('select-event');
    await page.keyboard.press('j');
    expect(await focusedRow(page)).toBe(rows[1]);
    await page.keyboard.press('k');
    await page.keyboard.press('ArrowDown');
    expect(await focusedRow(page)).toBe(rows[1]);
    await page.keyboard.press('x');
    expect(await page.getByTestId('selected-count').textContent()).toBe('1');
    await page.keyboard.press('Control+a');
    expect(await page.getByTestId('selected-count').textContent()).toBe('3');
    expect(await page.getByTestId('review-announcement').textContent()).toBe('Выбраны все показанные: 3.');
    await page.keyboard.press('Control+a');
    expect(await page.getByTestId('selected-count').textContent()).toBe('0');

    await page.keyboard.press('?');
    const help = page.getByTestId('keys-help');
    await help.waitFor();
    expect(await help.innerText()).toContain('подтвердить событие');
    await expectNoAxeViolationsInBothThemes(page, 'keys of the queue');
    await saveScreenInBothThemes(page, 'dashboard-keys');
    await page.keyboard.press('Escape');
    expect(await help.count()).toBe(0);
    expect(await focusedRow(page)).toBe(rows[1]);

    // A letter outside the queue, or in a field, does nothing.
    const before = await serverEvents(baseUrl);
    await page.getByTestId('filter-type').focus();
    await page.keyboard.press('c');
    await page.locator('main h1').focus();
    await page.keyboard.press('c');
    await page.keyboard.press('d');
    await page.waitForTimeout(300);
    expect(await serverEvents(baseUrl)).toEqual(before);
    expect(await page.getByTestId('undo-notice').count()).toBe(0);
  });
});

describe('review queue: filters, decisions on many, undo', () => {
  const session = useConsole();

  it('filters by type, site, camera, status and time, with counts, in the address, and clears them', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/`);
    await page.getByTestId('event-feed').waitFor();
    const rows = page.getByTestId('event-feed').locator('tbody tr[data-event-id]');
    expect(await rows.count()).toBe(14);
    expect(await page.getByTestId('filter-status').locator('option[value="pending"]').textContent()).toBe('Ожидает проверки (3)');
    await page.getByTestId('filter-status').selectOption('pending');
    await expect.poll(() => rows.count()).toBe(3);
    // Each choice counts what it would leave beside the other filters.
    expect(await page.getByTestId('filter-type').locator('option[value="face_match"]').textContent()).toBe('Совпадение лица (1)');
    await page.getByTestId('filter-siteId').selectOption('site-north');
    await expect.poll(() => rows.count()).toBe(2);
    await page.getByTestId('filter-window').selectOption('1h');
    expect(await page.evaluate(() => window.location.hash)).toBe('#/?siteId=site-north&status=pending&window=1h');
    const shownNow = await rows.count();
    expect(await page.getByTestId('filter-summary').textContent()).toBe(`Показано ${shownNow} из 14`);
    // A link reproduces the view; the header keeps counting the whole queue.
    await page.reload();
    await page.getByTestId('event-feed').waitFor();
    await expect.poll(() => rows.count()).toBe(shownNow);
    expect(await page.getByTestId('filter-window').inputValue()).toBe('1h');
    expect(await page.getByTestId('header-pending').innerText()).toBe('На проверке: 3');
    await page.getByTestId('filter-window').selectOption('');
    await page.getByTestId('filter-cameraId').selectOption('site-north-camera-1');
    await expect.poll(() => rows.count()).toBe(2);
    await expectNoAxeViolationsInBothThemes(page, 'dashboard filtered');
    const widths = await expectReflow(page, 'dashboard filtered');
    console.log(`dashboard filtered: page ${widths[390]} px wide at 390, ${widths[683]} px at 683`);
    await saveScreenInBothThemes(page, 'dashboard-filters');
    await saveScreenInBothThemes(page, 'dashboard-filters-phone', { width: 390 });
    await page.getByTestId('filter-reset').click();
    await expect.poll(() => page.evaluate(() => window.location.hash)).toBe('#/');
    await expect.poll(() => rows.count()).toBe(14);

    // A value the console does not know is said, not applied.
    await page.goto(`${baseUrl}/#/?type=sabotage`);
    await expect.poll(() => page.getByTestId('filter-unknown').textContent()).toContain('«sabotage»');
    expect(await rows.count()).toBe(14);
  });

  it('confirms the selected events from the keyboard after asking once, and reports what another operator decided meanwhile', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/?status=pending`);
    await page.getByTestId('event-feed').waitFor();
    const ids = await page.getByTestId('event-feed').locator('tbody tr').evaluateAll((all) => all.map((r) => r.getAttribute('data-event-id')!));
    expect(ids.length).toBe(3);
    await page.locator(`tr[data-event-id="${ids[0]}"] [data-testid="select-event"]`).focus();
    await page.keyboard.press('Control+a');
    expect(await page.getByTestId('selected-count').textContent()).toBe('3');
    // Another operator dismisses one of them while the console still shows it pending.
    await hideFromPolls(page);
    await reviewThroughApi(baseUrl, ids[1], 'dismiss');

    await page.getByTestId('bulk-confirm').focus();
    await page.keyboard.press('Enter');
    const dialog = page.getByTestId('bulk-dialog');
    await dialog.waitFor();
    expect(await dialog.getByTestId('bulk-question').textContent()).toBe('Подтвердить 3 события?');
    expect(await focusedTestId(page)).toBe('bulk-no');
    await expectNoAxeViolationsInBothThemes(page, 'decision on many: the question');
    await saveScreenInBothThemes(page, 'dashboard-bulk');
    await page.keyboard.press('Shift+Tab');
    expect(await focusedTestId(page)).toBe('bulk-yes');
    await page.keyboard.press('Enter');
    await expect.poll(() => dialog.getByTestId('bulk-status').textContent()).toBe('Готово: подтверждено 2 из 3. Не применено: 1.');
    expect(await dialog.getByTestId('bulk-failures').innerText()).toContain('другой оператор решил иначе (сейчас: отклонено); ваше решение не применено');
    expect(await focusedTestId(page)).toBe('bulk-close');
    await expectNoAxeViolationsInBothThemes(page, 'decision on many: the report');
    await saveScreenInBothThemes(page, 'dashboard-bulk-report');
    const onServer = await serverEvents(baseUrl);
    expect(ids.map((id) => onServer.get(id))).toEqual(['confirmed', 'dismissed', 'confirmed']);
    await page.keyboard.press('Enter');
    expect(await dialog.count()).toBe(0);
    // What failed stays selected, to look at again; the rows stay in place though none is pending any more.
    expect(await page.getByTestId('selected-count').textContent()).toBe('1');
    expect(await page.getByTestId('queue-outside').textContent()).toBe('3');
    expect(await page.getByTestId('undo-text').textContent()).toBe('Подтверждено: 2 события; не применено: 1.');
  });

  it('asks once before reversing decisions in bulk', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/?status=confirmed&siteId=site-north`);
    await page.getByTestId('event-feed').waitFor();
    await page.getByTestId('select-all').focus();
    await page.keyboard.press('Space');
    const count = Number(await page.getByTestId('selected-count').textContent());
    expect(count).toBeGreaterThan(1);
    await page.getByTestId('bulk-dismiss').focus();
    await page.keyboard.press('Enter');
    const question = page.getByTestId('bulk-question');
    await question.waitFor();
    expect(await question.textContent()).toContain(`уже решены иначе: это решение изменится. Посещаемость и трафик пересчитаются сразу.`);
    await page.keyboard.press('Escape');
    expect(await page.getByTestId('bulk-dialog').count()).toBe(0);
    expect(await focusedTestId(page)).toBe('bulk-dismiss');
  });

});

describe('review queue: undo', () => {
  const session = useConsole();

  it('undoes a reversed decision with u, and never what another operator decided since', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/`);
    await page.getByTestId('event-feed').waitFor();
    // A first decision cannot be undone: the server never returns an event to the queue.
    const exit = 'event-exit-3';
    await page.locator(`tr[data-event-id="${exit}"] [data-testid="select-event"]`).focus();
    await page.keyboard.press('c');
    await expect.poll(() => status(page, exit)).toBe('confirmed');
    expect(await page.getByTestId('undo').count()).toBe(0);
    await page.locator(`tr[data-event-id="${exit}"] [data-testid="select-event"]`).focus();
    await page.keyboard.press('u');
    await expect.poll(() => page.getByTestId('review-announcement').textContent()).toContain('Вернуть событие к проверке нельзя');

    // Reversing it can be undone: back to confirmed through the review route.
    await page.keyboard.press('d');
    await page.getByTestId('reversal-question').waitFor();
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Enter');
    await expect.poll(() => status(page, exit)).toBe('dismissed');
    expect(await page.getByTestId('undo').isVisible()).toBe(true);
    await expectNoAxeViolationsInBothThemes(page, 'the undo notice');
    await saveScreenInBothThemes(page, 'dashboard-undo');
    await page.locator(`tr[data-event-id="${exit}"] [data-testid="select-event"]`).focus();
    await page.keyboard.press('u');
    await expect.poll(() => status(page, exit)).toBe('confirmed');
    expect((await serverEvents(baseUrl)).get(exit)).toBe('confirmed');
    expect(await page.getByTestId('undo-text').textContent()).toBe('Отменено: «Выход требует подтверждения · демо» снова подтверждено.');

    // Reversed again; another operator confirms it again meanwhile; undo leaves their decision alone.
    await page.keyboard.press('d');
    await page.getByTestId('reversal-question').waitFor();
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Enter');
    await expect.poll(() => status(page, exit)).toBe('dismissed');
    await hideFromPolls(page);
    await reviewThroughApi(baseUrl, exit, 'confirm');
    const log = async () => ((await (await fetch(`${baseUrl}/api/v1/audit`)).json()) as { entries: unknown[] }).entries.length;
    const entries = await log();
    await page.locator(`tr[data-event-id="${exit}"] [data-testid="select-event"]`).focus();
    await page.keyboard.press('u');
    await expect.poll(() => page.getByTestId('undo-text').textContent()).toContain('не отменено: другой оператор уже изменил решение (сейчас: подтверждено)');
    expect(await log()).toBe(entries);
    expect((await serverEvents(baseUrl)).get(exit)).toBe('confirmed');
  });
});
