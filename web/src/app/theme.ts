// The colour theme: the system's (prefers-color-scheme) unless the operator
// chose one, which the browser remembers. The chosen or followed theme is
// written on the root element (data-theme), which the stylesheets read.

export type ThemeChoice = 'system' | 'light' | 'dark';

const kStorageKey = 'lumakor-theme';

/** The operator's remembered choice; "system" when none (or storage is unavailable). */
export function storedTheme(): ThemeChoice {
  try {
    const value = window.localStorage.getItem(kStorageKey);
    return value === 'light' || value === 'dark' ? value : 'system';
  } catch {
    return 'system';
  }
}

/** The theme a choice comes to now. */
export function resolvedTheme(choice: ThemeChoice): 'light' | 'dark' {
  if (choice !== 'system') return choice;
  return window.matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light';
}

/** Remembers a choice and applies it. */
export function chooseTheme(choice: ThemeChoice): void {
  try {
    if (choice === 'system') window.localStorage.removeItem(kStorageKey);
    else window.localStorage.setItem(kStorageKey, choice);
  } catch {
    // Not remembered (storage disabled); still applied for this page.
  }
  applyTheme(choice);
}

/** Writes the theme on the root element. */
export function applyTheme(choice: ThemeChoice = storedTheme()): void {
  document.documentElement.dataset.theme = resolvedTheme(choice);
}

/** Follows the system's theme while the choice is "system"; returns the stop function. */
export function followSystemTheme(): () => void {
  const query = window.matchMedia('(prefers-color-scheme: dark)');
  const onChange = () => storedTheme() === 'system' && applyTheme('system');
  query.addEventListener('change', onChange);
  // The system's theme may have changed since the page first applied it,
  // before anything listened: apply it as it is now.
  onChange();
  return () => query.removeEventListener('change', onChange);
}
