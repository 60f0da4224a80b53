// What the update dialog offers for the user's platform, read from the version document.
import { i18nMark } from '../i18n';
import { downloadBase, type VersionDocument } from './update';

export type DesktopPlatform = 'mac' | 'windows' | 'linux';

export interface DownloadChoice {
  /** Italian, translated where shown */
  label: string;
  file: keyof VersionDocument['files'];
}

export function detectPlatform(userAgent: string): DesktopPlatform {
  if (/mac/i.test(userAgent)) return 'mac';
  return /win/i.test(userAgent) ? 'windows' : 'linux';
}

export function downloadChoices(platform: DesktopPlatform): DownloadChoice[] {
  if (platform === 'mac') return [{ label: i18nMark('Scarica per macOS'), file: 'mac' }];
  if (platform === 'windows') return [{ label: i18nMark('Scarica per Windows'), file: 'win' }];
  return [
    { label: '.deb', file: 'deb' },
    { label: '.rpm', file: 'rpm' },
    { label: 'AppImage', file: 'appimage' },
  ];
}

/** The address of one download, or null when the document names no file for it. */
export function downloadUrl(document: VersionDocument, file: DownloadChoice['file']): string | null {
  const name = document.files[file];
  if (typeof name !== 'string' || name === '') return null;
  return `${downloadBase()}downloads/${name}`;
}

export function downloadPageUrl(uiLanguage: string): string {
  return `${downloadBase()}${uiLanguage === 'it' ? '' : `${uiLanguage}/`}#download`;
}

/** The news in the UI language, else English, else Italian; only texts are kept. */
export function versionNews(document: VersionDocument, uiLanguage: string): string[] {
  const news = document.news ?? {};
  for (const language of [uiLanguage, 'en', 'it']) {
    const list: unknown = news[language];
    if (Array.isArray(list)) return list.filter((item): item is string => typeof item === 'string');
  }
  return [];
}
