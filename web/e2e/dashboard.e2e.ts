import { describe, expect, it } from 'vitest';
import { expectNoAxeViolations } from './accessibility';
import { saveScreen, useConsole } from './launcher';

describe('dashboard, traffic and audit', () => {
  const session = useConsole();

  it('loads the demo day with sites, cameras, the feed and the capabilities', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/`);
    await page.getByTestId('event-feed').waitFor();
    expect(await page.getByTestId('fictional-notice').isVisible()).toBe(true);
    expect(await page.getByTestId('camera-table').locator('tbody tr').count()).toBe(12);
    expect(await page.getByTestId('event-feed').locator('tbody tr').count()).toBe(14);
    expect(await page.getByTestId('capabilities').locator('tbody tr').count()).toBe(10);
    // Pending events lead the feed.
    const statuses = await page.getByTestId('event-feed').locator('tbody tr [data-status]').evaluateAll((badges) =>
      badges.map((badge) => badge.getAttribute('data-status')),
    );
    const pending = Number(await page.getByTestId('pending-count').textContent());
    expect(pending).toBeGreaterThan(1);
    expect(statuses.slice(0, pending).every((status) => status === 'pending')).toBe(true);
    expect(statuses.slice(pending).includes('pending')).toBe(false);
  });

  it('confirms a pending exit and shows the attendance from the answer', async () => {
    const { page } = session();
    const pendingBefore = Number(await page.getByTestId('pending-count').textContent());
    const row = page.getByTestId('dashboard-attendance').locator('tr[data-person-id="person-3"]');
    expect(await row.getByTestId('presence-minutes').textContent()).toBe('0 мин');
    expect(await row.locator('[data-status]').getAttribute('data-status')).toBe('present');

    await page.locator('tr[data-event-id="event-exit-3"]').getByRole('button', { name: 'Подтвердить' }).click();

    await expect.poll(() => row.locator('[data-status]').getAttribute('data-status')).toBe('completed');
    expect(await row.getByTestId('presence-minutes').textContent()).not.toBe('0 мин');
    expect(await page.locator('tr[data-event-id="event-exit-3"] [data-status]').getAttribute('data-status')).toBe('confirmed');
    expect(await page.getByTestId('pending-count').textContent()).toBe(String(pendingBefore - 1));
    await saveScreen(page, 'dashboard');
  });

  it('narrows the dashboard to one site', async () => {
    const { page } = session();
    await page.getByTestId('filter-siteId').selectOption('site-office');
    await expect.poll(() => page.getByTestId('camera-table').locator('tbody tr').count()).toBe(4);
    expect(await page.getByTestId('event-feed').locator('tbody tr').count()).toBe(1);
    expect(await page.evaluate(() => window.location.hash)).toBe('#/?siteId=site-office');
  });

  it('draws the traffic of the demo day', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/traffic`);
    await page.getByTestId('traffic-chart').waitFor();
    const totals = (await page.getByTestId('traffic-totals').innerText()).replace(/\s+/g, ' ');
    expect(totals).toContain('Люди 634');
    expect(totals).toContain('Транспорт 212');
    expect(await page.getByTestId('traffic-chart').locator('rect').count()).toBe(48);
    expect(await page.getByTestId('traffic-by-site').locator('tbody tr').count()).toBe(3);
    // The chart's numbers as a table, and a titled value axis.
    expect(await page.getByTestId('traffic-hourly-table').locator('tbody tr').count()).toBe(24);
    expect(await page.getByTestId('traffic-chart').locator('.axis-title').first().textContent()).toBe('Пересечений за час');
    await saveScreen(page, 'traffic');
  });

  it('lists the review first in the audit log', async () => {
    const { page, baseUrl } = session();
    await page.goto(`${baseUrl}/#/audit`);
    const rows = page.getByTestId('audit-log').locator('tbody tr');
    await rows.first().waitFor();
    expect(await rows.first().getAttribute('data-action')).toBe('event.review');
    // The review's before and after in words, and its target by name.
    expect(await rows.first().innerText()).toContain('Ожидает проверки');
    expect(await rows.first().innerText()).not.toContain('pending');
    expect(await rows.last().getAttribute('data-action')).toBe('demo.initialized');
    await saveScreen(page, 'audit');
  });

  it('filters the audit log by action and target, names targets and shows what a settings save changed', async () => {
    const { page, baseUrl } = session();
    const path = `${baseUrl}/api/v1/cameras/site-north-camera-1/recording-settings`;
    const { settings } = (await (await fetch(path)).json()) as { settings: Record<string, unknown> };
    const saved = await fetch(path, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ ...settings, mode: 'motion', sensitivity: 75 }),
    });
    expect(saved.status).toBe(200);

    await page.goto(`${baseUrl}/#/audit`);
    await page.reload();
    const rows = page.getByTestId('audit-log').locator('tbody tr');
    await rows.first().waitFor();
    const changes = rows.first().getByTestId('audit-changes');
    await changes.waitFor();
    expect(await changes.innerText()).toBe('Режим записи: Выключена → По движению\nЧувствительность: 60 → 75');
    await expect.poll(() => rows.first().getByTestId('audit-target-name').innerText()).toContain('камера «Главный вход», Север · Бизнес-центр');

    await page.getByTestId('audit-action').selectOption('event.review');
    await expect.poll(() => rows.evaluateAll((all) => all.map((row) => row.getAttribute('data-action')))).toEqual(['event.review']);
    expect(await rows.first().getByTestId('audit-target-name').innerText()).toContain('событие «Выход требует подтверждения · демо»');
    expect(await page.evaluate(() => window.location.hash)).toBe('#/audit?action=event.review');

    await page.getByTestId('audit-action').selectOption('');
    await page.getByTestId('audit-target').fill('Главный вход');
    await expect.poll(() => rows.evaluateAll((all) => all.map((row) => row.getAttribute('data-action')))).toEqual(['camera.recording_settings']);
    await expectNoAxeViolations(page, 'audit filtered');
  });
});
