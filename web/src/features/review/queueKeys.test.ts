import { describe, expect, it } from 'vitest';
import { queueAction, takesText } from './queueKeys';

const press = (key: string, mods: Partial<{ ctrlKey: boolean; metaKey: boolean; altKey: boolean }> = {}) => ({
  key,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  ...mods,
});

describe('queueAction', () => {
  it.each([
    ['ArrowDown', {}, false, 'next'],
    ['j', {}, false, 'next'],
    ['ArrowUp', {}, false, 'previous'],
    ['k', {}, false, 'previous'],
    ['c', {}, false, 'confirm'],
    ['C', {}, false, 'confirm'],
    ['d', {}, false, 'dismiss'],
    ['u', {}, false, 'undo'],
    ['x', {}, false, 'select'],
    ['?', {}, false, 'help'],
    // The same keys on a Russian layout.
    ['с', {}, false, 'confirm'],
    ['в', {}, false, 'dismiss'],
    ['a', { ctrlKey: true }, false, 'selectAll'],
    ['a', { metaKey: true }, false, 'selectAll'],
    ['ф', { ctrlKey: true }, false, 'selectAll'],
    // Typing in a field: every key is the field's.
    ['c', {}, true, null],
    ['a', { ctrlKey: true }, true, null],
    ['ArrowDown', {}, true, null],
    // Other chords and keys are not the queue's.
    ['c', { ctrlKey: true }, false, null],
    ['d', { altKey: true }, false, null],
    ['a', {}, false, null],
    ['Enter', {}, false, null],
  ] as const)('%s %o (typing: %s) → %s', (key, mods, typing, want) => {
    expect(queueAction(press(key, mods), typing)).toBe(want);
  });
});

describe('takesText', () => {
  const element = (tagName: string, type?: string) =>
    ({ tagName, getAttribute: (name: string) => (name === 'type' ? (type ?? null) : null), isContentEditable: false }) as unknown as Element;
  it.each([
    [element('INPUT'), true],
    [element('INPUT', 'search'), true],
    [element('INPUT', 'number'), true],
    [element('TEXTAREA'), true],
    [element('SELECT'), true],
    [element('INPUT', 'checkbox'), false],
    [element('BUTTON'), false],
    [element('A'), false],
    [null, false],
  ])('%#', (target, want) => {
    expect(takesText(target)).toBe(want);
  });
});
