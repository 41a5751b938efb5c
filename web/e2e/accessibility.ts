// Checks that every browser test can run on a screen: the axe-core audit
// (WCAG 2.x A and AA rules and best practices) and reflow, that is no
// horizontal scrolling of the page on a phone (390 px) or at 1366 px zoomed
// to 200 % (683 px).
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import type { Page } from 'playwright-core';
import { expect } from 'vitest';

const require = createRequire(import.meta.url);
const kAxeSource = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

/** The rule sets the console is held to. */
export const kAxeTags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'];

/** One violation as a test failure shows it: the rule, its impact and where it is. */
export interface AxeFinding {
  rule: string;
  impact: string;
  help: string;
  targets: string[];
}

/**
 * Runs axe-core on the page as it stands and returns its violations. The
 * server's content security policy forbids inline scripts, so axe is
 * evaluated through the browser's debugging channel rather than added as a
 * script tag.
 */
export async function axeFindings(page: Page): Promise<AxeFinding[]> {
  // From the top: the sticky header otherwise lies over whatever the last
  // action scrolled under it, and axe counts those targets as covered.
  await page.evaluate(() => window.scrollTo(0, 0));
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(kAxeSource);
  return page.evaluate(async (tags) => {
    const axe = (window as unknown as { axe: { run: (context: Document, options: object) => Promise<{ violations: { id: string; impact: string | null; help: string; nodes: { target: unknown[] }[] }[] }> } }).axe;
    const result = await axe.run(document, { runOnly: { type: 'tag', values: tags }, resultTypes: ['violations'] });
    return result.violations.map((violation) => ({
      rule: violation.id,
      impact: violation.impact ?? '',
      help: violation.help,
      targets: violation.nodes.slice(0, 5).map((node) => node.target.map(String).join(' ')),
    }));
  }, kAxeTags);
}

/** Fails the test on any axe violation, listing each with where it is. */
export async function expectNoAxeViolations(page: Page, where: string): Promise<void> {
  const findings = await axeFindings(page);
  expect(findings.map((f) => `${where}: ${f.rule} (${f.impact}) — ${f.help}: ${f.targets.join(', ')}`)).toEqual([]);
}

/** The widths reflow is checked at: a phone, and 1366 px at 200 % zoom. */
export const kReflowWidths = [390, 683] as const;

/** How wide the page is (its scroll width) at a viewport width, and the viewport's width. */
export async function pageWidthAt(page: Page, width: number, height = 800): Promise<{ scrollWidth: number; viewport: number }> {
  await page.setViewportSize({ width, height });
  // Let the layout settle after the resize.
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  return page.evaluate(() => ({ scrollWidth: document.documentElement.scrollWidth, viewport: document.documentElement.clientWidth }));
}

/** The elements that stick out past the viewport's right edge, for a failure message. */
export async function overflowingElements(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const width = document.documentElement.clientWidth;
    const found: string[] = [];
    for (const element of Array.from(document.querySelectorAll('body *'))) {
      const box = element.getBoundingClientRect();
      if (box.right > width + 0.5 && box.width > 0) {
        const id = element.getAttribute('data-testid') ?? element.className?.toString() ?? '';
        found.push(`${element.tagName.toLowerCase()}${id ? `.${id}` : ''} → ${Math.round(box.right)}`);
      }
    }
    return found.slice(0, 10);
  });
}

/**
 * Fails when the page scrolls sideways at any reflow width; the viewport is
 * put back afterwards. `atWidth`, when given, runs at each width once the
 * page has been measured there (a further check, a phone screenshot).
 * Returns the measured widths.
 */
export async function expectReflow(
  page: Page,
  where: string,
  atWidth?: (width: number) => Promise<void>,
): Promise<Record<number, number>> {
  const before = page.viewportSize();
  const widths: Record<number, number> = {};
  try {
    for (const width of kReflowWidths) {
      const measured = await pageWidthAt(page, width, width === 683 ? 384 : 800);
      widths[width] = measured.scrollWidth;
      const sticking = measured.scrollWidth > measured.viewport ? `: ${(await overflowingElements(page)).join('; ')}` : '';
      expect(measured.scrollWidth, `${where} at ${width} px is ${measured.scrollWidth} px wide${sticking}`).toBeLessThanOrEqual(measured.viewport);
      await atWidth?.(width);
    }
  } finally {
    if (before) await page.setViewportSize(before);
  }
  return widths;
}

/** The colour themes the console is audited in. */
export const kThemes = ['light', 'dark'] as const;

/**
 * Runs the axe audit in the light and the dark theme, the theme following
 * the system's (prefers-color-scheme), as it does until the operator picks
 * one; the light theme is put back afterwards. Returns the number of
 * violations found in each theme (the test fails on any).
 */
export async function expectNoAxeViolationsInBothThemes(page: Page, where: string): Promise<Record<string, number>> {
  const found: Record<string, number> = {};
  try {
    for (const theme of kThemes) {
      await page.emulateMedia({ colorScheme: theme });
      await expect.poll(() => page.evaluate(() => document.documentElement.dataset.theme)).toBe(theme);
      const findings = await axeFindings(page);
      found[theme] = findings.length;
      expect(findings.map((f) => `${where} (${theme}): ${f.rule} (${f.impact}) — ${f.help}: ${f.targets.join(', ')}`)).toEqual([]);
    }
  } finally {
    await page.emulateMedia({ colorScheme: 'light' });
  }
  return found;
}
