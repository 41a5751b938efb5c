import { afterEach, describe, expect, it, vi } from 'vitest';

// The guard reads the browser's window and document; a small stand-in is enough.
function fakeBrowser(href: string) {
  const listeners = new Map<string, EventListener>();
  const location = { href, hash: new URL(href).hash };
  const history = { pushState: vi.fn((_: unknown, __: string, url: string) => Object.assign(location, { href: url, hash: new URL(url).hash })) };
  const target = {
    addEventListener: (type: string, listener: EventListener) => listeners.set(type, listener),
    removeEventListener: (type: string) => listeners.delete(type),
  };
  vi.stubGlobal('window', { ...target, location, history });
  vi.stubGlobal('document', target);
  return { location, history, listeners };
}

describe('leave guard', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.resetModules();
  });

  it('asks only while a question applies, and puts the address back when the operator stays', async () => {
    const browser = fakeBrowser('http://127.0.0.1:8090/#/scenarios');
    const guard = await import('./leaveGuard');
    const asked: string[] = [];
    let answer = false;
    guard.setAsk((question) => {
      asked.push(question);
      return answer;
    });
    let question: string | null = null;
    const remove = guard.addLeaveGuard(() => question);
    expect(browser.listeners.has('beforeunload')).toBe(true);

    // Nothing unsaved: Back passes without a word.
    Object.assign(browser.location, { href: 'http://127.0.0.1:8090/#/audit', hash: '#/audit' });
    expect(guard.acceptHashChange()).toBe(true);
    expect(asked).toEqual([]);

    // Unsaved: the operator stays, and the address of the screen on view comes back.
    question = 'Уйти без сохранения?';
    Object.assign(browser.location, { href: 'http://127.0.0.1:8090/#/', hash: '#/' });
    expect(guard.acceptHashChange()).toBe(false);
    expect(asked).toEqual(['Уйти без сохранения?']);
    expect(browser.history.pushState).toHaveBeenCalledWith(null, '', 'http://127.0.0.1:8090/#/audit');

    // The operator agrees: the screen's own navigation goes through and is not asked twice.
    answer = true;
    expect(guard.goTo('#/traffic')).toBe(true);
    expect(browser.location.hash).toBe('#/traffic');
    Object.assign(browser.location, { href: 'http://127.0.0.1:8090/#/traffic' });
    expect(guard.acceptHashChange()).toBe(true);
    expect(asked).toHaveLength(2);

    remove();
    expect(browser.listeners.has('beforeunload')).toBe(false);
    expect(guard.leaveQuestion()).toBeNull();
  });
});
