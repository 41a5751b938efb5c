import { afterAll, beforeAll } from 'vitest';
import type { Page } from 'playwright-core';
import { startConsole, type ConsoleSession } from './launcher';

/** One console for the tests of a describe block, and what its page reported as going wrong. */
export interface ConsoleSuite {
  session: ConsoleSession;
  problems: string[];
}

/**
 * consoleSuite starts the server and the browser before the tests of the
 * enclosing describe block and stops them after; the tests share the page.
 */
export function consoleSuite(): ConsoleSuite {
  const suite = { problems: [] as string[] } as ConsoleSuite;
  beforeAll(async () => {
    suite.session = await startConsole();
    watchProblems(suite.session.page, suite.problems);
  });
  afterAll(async () => {
    await suite.session?.stop();
  });
  return suite;
}

/**
 * watchProblems collects uncaught errors and console errors of a page
 * (React's warnings about keys or controlled inputs included). Refused
 * requests are not among them: the browser logs every non-2xx answer, and the
 * tests provoke refusals on purpose.
 */
function watchProblems(page: Page, problems: string[]): void {
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error' && !message.text().startsWith('Failed to load resource')) {
      problems.push(message.text());
    }
  });
}
