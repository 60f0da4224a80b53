// The update check: reads the published version document (primary address, then the
// mirror) at start and once a day, and offers the newer version in a dialog.
import { create } from 'zustand';
import { getAppSettings, updateAppSettings, useAppSettings } from '../document/settings';
import { httpRequest } from '../language/http';
import { isDesktopApp } from '../shell/platform';
import { APP_VERSION } from '../shell/version';

export interface VersionDocument {
  version: string;
  files: Partial<Record<'mac' | 'win' | 'deb' | 'rpm' | 'appimage', string>>;
  news?: Record<string, string[]>;
}

/** The version document, first at the primary address and then at its mirror (deployment settings). */
export const VERSION_DOCUMENT_URLS: string[] = ['https://scriptor.app/version.json', 'https://mirror.scriptor.app/version.json'];

export const FIRST_CHECK_DELAY_MS = 6_000;
export const CHECK_TEST_INTERVAL_MS = 3_600_000;
export const CHECK_DUE_AFTER_MS = 86_400_000;

export const useUpdateCheck = create<{ available: VersionDocument | null; open: boolean }>(() => ({ available: null, open: false }));

/** Where the downloads live: the primary address without its final "version.json". */
export function downloadBase(): string {
  return VERSION_DOCUMENT_URLS[0].replace(/version\.json$/, '');
}

function isVersionDocument(value: unknown): value is VersionDocument {
  if (typeof value !== 'object' || value === null) return false;
  const { version, files } = value as Record<string, unknown>;
  return typeof version === 'string' && typeof files === 'object' && files !== null && !Array.isArray(files);
}

export async function fetchVersionDocument(): Promise<VersionDocument | null> {
  for (const address of VERSION_DOCUMENT_URLS) {
    try {
      const response = await httpRequest('GET', `${address}?v=${APP_VERSION}`, { Accept: 'application/json' });
      if (response.status !== 200) continue;
      const document: unknown = JSON.parse(response.body);
      if (isVersionDocument(document)) return document;
    } catch {
      // unreachable or not JSON: the next address
    }
  }
  return null;
}

// Dotted numbers, each part compared as a decimal integer (a part that is not a number
// counts as 0, a missing part as 0).
function compareDotted(a: string, b: string): number {
  const parts = (text: string) => text.split('.').map((part) => (/^\d+$/.test(part) ? Number(part) : 0));
  const left = parts(a);
  const right = parts(b);
  for (let i = 0; i < Math.max(left.length, right.length); i += 1) {
    const difference = (left[i] ?? 0) - (right[i] ?? 0);
    if (difference !== 0) return Math.sign(difference);
  }
  return 0;
}

// Pre-release labels ("beta.2", "rc"): numbers numerically and below words, words
// alphabetically, a label that runs on after an equal start is the later one.
function comparePreRelease(a: string, b: string): number {
  const left = a.split('.');
  const right = b.split('.');
  for (let i = 0; i < Math.min(left.length, right.length); i += 1) {
    const [x, y] = [left[i], right[i]];
    const [xNumber, yNumber] = [/^\d+$/.test(x), /^\d+$/.test(y)];
    const difference = xNumber && yNumber ? Number(x) - Number(y) : xNumber !== yNumber ? (xNumber ? -1 : 1) : x.localeCompare(y, 'en');
    if (difference !== 0) return Math.sign(difference);
  }
  return Math.sign(left.length - right.length);
}

/** Whether version a is greater than b; a pre-release ("1.0.0-beta") is lower than its release. */
export function isNewerVersion(a: string, b: string): boolean {
  const [aCore, aPre] = splitPreRelease(a);
  const [bCore, bPre] = splitPreRelease(b);
  const core = compareDotted(aCore, bCore);
  if (core !== 0) return core > 0;
  if (aPre === null || bPre === null) return aPre === null && bPre !== null;
  return comparePreRelease(aPre, bPre) > 0;
}

function splitPreRelease(version: string): [string, string | null] {
  const dash = version.indexOf('-');
  return dash < 0 ? [version, null] : [version.slice(0, dash), version.slice(dash + 1)];
}

/** A newer version's document, "none" when up to date (or in a browser), null when nothing could be read. */
export async function checkForUpdate(manual: boolean): Promise<VersionDocument | 'none' | null> {
  if (!isDesktopApp()) return 'none';
  const document = await fetchVersionDocument();
  await updateAppSettings({ updateCheckedAt: Date.now() });
  if (!document) return null;
  if (!isNewerVersion(document.version, APP_VERSION)) {
    useUpdateCheck.setState({ available: null, open: false });
    return 'none';
  }
  useUpdateCheck.setState({ available: document, open: manual || document.version !== getAppSettings().updateSkipped });
  return document;
}

function settingsLoaded(): Promise<void> {
  if (useAppSettings.getState().loaded) return Promise.resolve();
  return new Promise((resolve) => {
    const stop = useAppSettings.subscribe((state) => {
      if (state.loaded) {
        stop();
        resolve();
      }
    });
  });
}

// The start check belongs to the page's run, not to one mount of the frame: the frame
// starts again for a new UI language, and a version put off must not come straight back.
let startCheckDone = false;

/** Starts the check 6 s from now and the hourly test; returns the function that stops both. */
export function startUpdateSchedule(): () => void {
  if (!isDesktopApp()) return () => undefined;
  let stopped = false;
  const runWhenEnabled = async (due: () => boolean) => {
    await settingsLoaded();
    if (stopped || !getAppSettings().checkUpdates || !due()) return;
    await checkForUpdate(false);
  };
  const due = () => Date.now() - getAppSettings().updateCheckedAt > CHECK_DUE_AFTER_MS;
  const first = setTimeout(() => {
    void runWhenEnabled(() => {
      const firstOfRun = !startCheckDone;
      startCheckDone = true;
      return firstOfRun || due();
    });
  }, FIRST_CHECK_DELAY_MS);
  const hourly = setInterval(() => void runWhenEnabled(due), CHECK_TEST_INTERVAL_MS);
  return () => {
    stopped = true;
    clearTimeout(first);
    clearInterval(hourly);
  };
}

export function skipVersion(version: string): void {
  void updateAppSettings({ updateSkipped: version });
  closeUpdateDialog();
}

export function closeUpdateDialog(): void {
  useUpdateCheck.setState({ open: false });
}
