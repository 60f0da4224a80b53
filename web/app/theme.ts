// Light, dark or the desktop's own preference, remembered in local storage.

export type Theme = 'system' | 'light' | 'dark';

const THEME_KEY = 'scriptor.theme';
const ORDER: Theme[] = ['system', 'light', 'dark'];

export function storedTheme(): Theme {
  try {
    const value = localStorage.getItem(THEME_KEY);
    return ORDER.includes(value as Theme) ? (value as Theme) : 'system';
  } catch {
    return 'system';
  }
}

/** "system" leaves the choice to the desktop's light or dark preference. */
export function applyTheme(theme: Theme): void {
  const root = document.documentElement;
  if (theme === 'system') root.removeAttribute('data-theme');
  else root.setAttribute('data-theme', theme);
}

/** The next theme of the cycle system → light → dark, applied and stored. */
export function cycleTheme(current: Theme): Theme {
  const next = ORDER[(ORDER.indexOf(current) + 1) % ORDER.length];
  applyTheme(next);
  try {
    localStorage.setItem(THEME_KEY, next);
  } catch {
    // Not remembered: the next start uses the desktop's preference.
  }
  return next;
}
