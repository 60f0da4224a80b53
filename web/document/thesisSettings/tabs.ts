// The tabs of the thesis settings dialog. Each subject's module registers the body of its tab;
// a tab whose module is not part of the build is not shown.
import type { ComponentType } from 'react';
import { i18nMark } from '../../i18n';

export const SETTINGS_TABS = [
  { id: 'tesi', label: i18nMark('Dati e frontespizio') },
  { id: 'pagina', label: i18nMark('Font e pagina') },
  { id: 'intestazioni', label: i18nMark('Intestazioni') },
  { id: 'bibliografia', label: i18nMark('Bibliografia') },
  { id: 'dedica', label: i18nMark('Dedica e ringraziamenti') },
  { id: 'obiettivi', label: i18nMark('Obiettivi') },
  { id: 'lingue', label: i18nMark('Lingue') },
  { id: 'scrittura', label: i18nMark('Correttore e assistente') },
  { id: 'voce', label: i18nMark('Voce') },
  { id: 'app', label: i18nMark('App') },
] as const;

export type SettingsTabId = (typeof SETTINGS_TABS)[number]['id'];

const bodies = new Map<SettingsTabId, ComponentType>();

export function registerSettingsTab(id: SettingsTabId, body: ComponentType): void {
  bodies.set(id, body);
}

export function settingsTabBody(id: string): ComponentType | undefined {
  return bodies.get(id as SettingsTabId);
}

/** The tabs that have a body, in dialog order. */
export function availableSettingsTabs() {
  return SETTINGS_TABS.filter((tab) => bodies.has(tab.id));
}
