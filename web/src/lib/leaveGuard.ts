// Leaving a screen that holds unsaved edits asks first. A screen registers a
// question while it has edits to lose; every way out of it consults the
// registered questions: a click on an in-app link, Back and Forward (the hash
// changes), a change of address made by the screen itself (goTo) and a reload
// or closing of the tab (the browser's own prompt).

/** Gives the question to ask before leaving, or null while nothing would be lost. */
export type LeaveQuestion = () => string | null;

const questions = new Set<LeaveQuestion>();

/** How the operator is asked; replaceable so that the registry can be tested without a browser. */
let ask: (question: string) => boolean = (question) => window.confirm(question);

/** The address of the screen on view: where a refused change of hash returns to. */
let shownHref = '';

/** setAsk replaces the way the operator is asked; it returns the previous one. */
export function setAsk(next: (question: string) => boolean): (question: string) => boolean {
  const previous = ask;
  ask = next;
  return previous;
}

/** leaveQuestion is the first registered question that applies now, or null. */
export function leaveQuestion(): string | null {
  for (const question of questions) {
    const text = question();
    if (text !== null) return text;
  }
  return null;
}

/** mayLeave asks the applicable question, if any; true when the edits may be dropped. */
export function mayLeave(): boolean {
  const question = leaveQuestion();
  return question === null || ask(question);
}

function onBeforeUnload(e: BeforeUnloadEvent): void {
  if (leaveQuestion() !== null) e.preventDefault();
}

/** A click on a link to another screen of the console is held back unless the operator agrees. */
function onLinkClick(e: MouseEvent): void {
  if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.ctrlKey || e.shiftKey || e.altKey) return;
  const link = e.target instanceof Element ? e.target.closest('a[href^="#"]') : null;
  if (!link || link.getAttribute('href') === window.location.hash) return;
  if (mayLeave()) {
    shownHref = new URL(link.getAttribute('href')!, window.location.href).href;
  } else {
    e.preventDefault();
  }
}

/**
 * addLeaveGuard registers a question for the screen on view and returns the
 * function that removes it. While any is registered, links and reloads are watched.
 */
export function addLeaveGuard(question: LeaveQuestion): () => void {
  if (questions.size === 0) {
    window.addEventListener('beforeunload', onBeforeUnload);
    document.addEventListener('click', onLinkClick, true);
  }
  questions.add(question);
  shownHref = window.location.href;
  return () => {
    questions.delete(question);
    if (questions.size === 0) {
      window.removeEventListener('beforeunload', onBeforeUnload);
      document.removeEventListener('click', onLinkClick, true);
    }
  };
}

/**
 * acceptHashChange decides a change of hash that has already happened (Back,
 * Forward, a typed address): true when the new screen may be shown. When the
 * operator keeps the edits, the previous address is put back.
 */
export function acceptHashChange(): boolean {
  const href = window.location.href;
  if (href === shownHref || questions.size === 0 || mayLeave()) {
    shownHref = href;
    return true;
  }
  window.history.pushState(null, '', shownHref);
  return false;
}

/** goTo opens another hash address from a screen's own control, asking first; false when the operator stayed. */
export function goTo(hash: string): boolean {
  if (!mayLeave()) return false;
  shownHref = new URL(hash, window.location.href).href;
  window.location.hash = hash;
  return true;
}
