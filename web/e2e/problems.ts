import type { Page } from 'playwright-core';

/**
 * watchProblems collects what a page reports as going wrong into `problems`:
 * uncaught errors and console errors (React's warnings about keys or
 * controlled inputs included). Refused requests are not among them: the
 * browser logs every non-2xx answer, and the tests provoke refusals on purpose.
 */
export function watchProblems(page: Page, problems: string[]): void {
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error' && !message.text().startsWith('Failed to load resource')) {
      problems.push(message.text());
    }
  });
}
