import { hasShell } from './framework';

/** True when the page runs inside the desktop shell rather than a plain browser. */
export function isDesktopApp(): boolean {
  return hasShell();
}
