// The keys of the review queue. Single letters act only while the focus is
// in the queue and never while the operator types in a field, so that they
// cannot fire by accident (WCAG 2.1.4); the queue's key handler is the only
// place they are read.

export type QueueAction = 'next' | 'previous' | 'confirm' | 'dismiss' | 'undo' | 'select' | 'selectAll' | 'help';

/** The keys as the help lists them, in the order shown. */
export const kQueueKeys: readonly { keys: string; what: string }[] = [
  { keys: '↓ или j', what: 'следующее событие' },
  { keys: '↑ или k', what: 'предыдущее событие' },
  { keys: 'c', what: 'подтвердить событие' },
  { keys: 'd', what: 'отклонить событие' },
  { keys: 'u', what: 'отменить последнее решение' },
  { keys: 'x', what: 'выбрать событие или снять выбор' },
  { keys: 'Shift+щелчок', what: 'выбрать события подряд' },
  { keys: 'Ctrl+A (⌘A)', what: 'выбрать все показанные события' },
  { keys: '?', what: 'этот список клавиш' },
];

/** What matters of a key press. */
export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
}

const kLetters: Record<string, QueueAction> = {
  j: 'next',
  k: 'previous',
  c: 'confirm',
  d: 'dismiss',
  u: 'undo',
  x: 'select',
  '?': 'help',
  // The same keys on a Russian layout, where the operator's keyboard most likely is.
  о: 'next',
  л: 'previous',
  с: 'confirm',
  в: 'dismiss',
  г: 'undo',
  ч: 'select',
};

/**
 * The queue action of a key press, or null: `typing` tells that the focus is
 * in a field that takes text, where every key keeps its usual work.
 */
export function queueAction(press: KeyPress, typing: boolean): QueueAction | null {
  if (typing) return null;
  if ((press.ctrlKey || press.metaKey) && !press.altKey && (press.key === 'a' || press.key === 'A' || press.key === 'ф' || press.key === 'Ф')) {
    return 'selectAll';
  }
  if (press.ctrlKey || press.metaKey || press.altKey) return null;
  if (press.key === 'ArrowDown') return 'next';
  if (press.key === 'ArrowUp') return 'previous';
  return kLetters[press.key] ?? kLetters[press.key.toLowerCase()] ?? null;
}

/** Whether an element takes typed text, so that letters belong to it. */
export function takesText(element: Element | null): boolean {
  if (!element) return false;
  if ((element as HTMLElement).isContentEditable === true) return true;
  const tag = element.tagName;
  if (tag === 'TEXTAREA' || tag === 'SELECT') return true;
  if (tag !== 'INPUT') return false;
  const type = (element.getAttribute('type') ?? 'text').toLowerCase();
  return !['checkbox', 'radio', 'button', 'submit', 'reset', 'image', 'range', 'color', 'file'].includes(type);
}
