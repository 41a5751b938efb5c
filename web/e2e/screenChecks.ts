// Checks a browser test runs on a screen as it stands: the accessibility audit
// and the page's width on a narrow viewport.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import type { Page } from 'playwright-core';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

/** The WCAG 2.x A and AA rules and the best practices. */
const kAxeTags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'];

/** One violation as the test prints it: rule, impact and where. */
export interface AxeFinding {
  rule: string;
  impact: string;
  targets: string[];
}

/**
 * Runs axe-core on the page and lists its violations. The script is
 * evaluated through the debugging protocol, which the console's content
 * security policy does not govern; nothing is added to the page's own code.
 */
export async function axeViolations(page: Page): Promise<AxeFinding[]> {
  // From the top: the sticky header otherwise lies over whatever the last
  // action scrolled under it, and axe counts those targets as covered.
  await page.evaluate(() => window.scrollTo(0, 0));
  const loaded = await page.evaluate(() => typeof (window as unknown as { axe?: unknown }).axe !== 'undefined');
  if (!loaded) await page.evaluate(axeSource);
  return page.evaluate(async (tags) => {
    const axe = (window as unknown as { axe: { run: (context: unknown, options: unknown) => Promise<AxeResults> } }).axe;
    interface AxeResults {
      violations: { id: string; impact: string | null; nodes: { target: unknown[] }[] }[];
    }
    const results = await axe.run(document, { runOnly: { type: 'tag', values: tags }, resultTypes: ['violations'] });
    return results.violations.map((v) => ({
      rule: v.id,
      impact: v.impact ?? '',
      targets: v.nodes.map((n) => n.target.map(String).join(' ')),
    }));
  }, kAxeTags);
}

/** How much wider than the viewport the page is, in CSS pixels (0 when it does not scroll sideways). */
export async function sidewaysOverflow(page: Page): Promise<number> {
  return page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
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
