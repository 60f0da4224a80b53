// The drawer on the side of the editor that shows the store's open panel.
import { Suspense } from 'react';
import { X } from 'lucide-react';
import { useAppStore, type PanelId } from '../../document/store';
import { i18nMark, useTranslate } from '../../i18n';
import { panelBody } from './panelRegistry';

export const PANEL_NAMES: Record<PanelId, string> = {
  notes: i18nMark('Appunti'),
  resources: i18nMark('Risorse e link'),
  images: i18nMark('Immagini'),
  links: i18nMark('Collegamenti interni'),
  sources: i18nMark('Bibliografia'),
  assistant: i18nMark('Assistente di scrittura'),
};

export function SidePanel() {
  const t = useTranslate();
  const panel = useAppStore((s) => s.panel);
  const setPanel = useAppStore((s) => s.setPanel);
  if (!panel) return null;
  const Body = panelBody(panel);
  return (
    <aside className="side-panel" aria-label={t(PANEL_NAMES[panel])}>
      <header className="side-panel-header">
        <h2>{t(PANEL_NAMES[panel])}</h2>
        <button type="button" className="icon-button" title={t('Chiudi pannello')} aria-label={t('Chiudi pannello')} onClick={() => setPanel(panel)}>
          <X size={18} aria-hidden />
        </button>
      </header>
      <div className="side-panel-body">
        <Suspense fallback={null}>{Body && <Body />}</Suspense>
      </div>
    </aside>
  );
}
