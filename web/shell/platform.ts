import { hasShell } from './bridge';

/** True when the page runs inside the desktop shell rather than a plain browser. */
export function isDesktopApp(): boolean {
  return hasShell();
}

/** True on macOS, from the platform string or, lacking it, the user agent. */
export function isMac(): boolean {
  if (typeof navigator === 'undefined') return false;
  return /mac/i.test(navigator.platform || navigator.userAgent);
}

/** "⌘S" on macOS, "Ctrl+S" elsewhere. */
export function shortcutLabel(key: string): string {
  return isMac() ? `⌘${key}` : `Ctrl+${key}`;
}
