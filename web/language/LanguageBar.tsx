// The bar under the editor's toolbar: one pill per thesis language with its progress, the
// stopped translation's alert, and the shortcuts to translate now and to the languages tab.
import { useMemo } from 'react';
import { Loader2, RefreshCw, Settings2, TriangleAlert } from 'lucide-react';
import { useAppStore } from '../document/store';
import type { TranslationErrorCode, TranslationStatus } from '../document/translations';
import { languageProgress, shownLanguage } from '../document/translations';
import { i18nMark, translate, useTranslate } from '../i18n';
import { languageBadge, languageName, nativeLanguageName } from './languages';
import { translateNow } from './ui/translationScheduler';
import './languages.css';

const STOPPED: Record<string, string> = {
  quota: i18nMark('Traduzione ferma: limite gratuito di oggi raggiunto'),
  network: i18nMark('Traduzione ferma: nessuna connessione'),
  auth: i18nMark('Traduzione ferma: chiave non valida'),
};

/** What the alert says of a translation stopped with this code. */
export function stoppedText(code: TranslationErrorCode | undefined): string {
  return translate(STOPPED[code ?? ''] ?? i18nMark('Traduzione ferma'));
}

/** The language with its native name in parentheses, when that reads differently. */
function fullName(code: string): string {
  const name = languageName(code);
  const native = nativeLanguageName(code);
  return native === name ? name : `${name} (${native})`;
}

type Progress = ReturnType<typeof languageProgress>;

function pillTooltip(code: string, progress: Progress, status: TranslationStatus | undefined): string {
  const lines = [fullName(code)];
  if (status?.error) lines.push(translate('Errore: {msg}', { msg: translate(status.error) }));
  else if (progress.pending > 0) lines.push(translate('{n} parti in traduzione', { n: progress.pending }));
  else lines.push(translate('Traduzione aggiornata'));
  if (progress.manual > 0) lines.push(translate('{n} blocchi corretti a mano', { n: progress.manual }));
  if (progress.outdated > 0) lines.push(translate('{n} correzioni da rivedere: l’originale è cambiato', { n: progress.outdated }));
  return lines.join('\n');
}

function PillState({ progress, status }: { progress: Progress; status: TranslationStatus | undefined }) {
  if (status?.error) return <TriangleAlert size={12} className="pill-error" aria-label={translate('Errore')} />;
  if (status?.running && progress.pending > 0) return <Loader2 size={12} className="spin" aria-label={translate('In traduzione')} />;
  return <span className="pill-percent">{`${progress.percent}%`}</span>;
}

export function LanguageBar({ commit }: { commit: () => void }) {
  const t = useTranslate();
  const chapters = useAppStore((s) => s.project?.chapters);
  const meta = useAppStore((s) => s.project?.meta);
  const viewLang = useAppStore((s) => s.viewLang);
  const statuses = useAppStore((s) => s.translationStatus);
  const secondary = meta?.languages.secondary;
  const progress = useMemo(
    () => new Map((secondary ?? []).map((lang) => [lang, languageProgress({ chapters: chapters ?? [] }, lang)])),
    [chapters, secondary],
  );
  if (!meta || !secondary?.length) return null;

  const primary = meta.languages.primary;
  const shown = shownLanguage({ meta }, viewLang);
  const choose = (lang: string | null) => {
    commit();
    useAppStore.getState().setViewLang(lang);
  };
  const stopped = secondary.find((lang) => statuses[lang]?.error);

  return (
    <div className="language-bar">
      <div className="language-pills" role="tablist" aria-label={t('Lingue della tesi')}>
        <button
          type="button"
          role="tab"
          aria-selected={shown === null}
          className="language-pill"
          title={`${languageName(primary)} · ${t('lingua di riferimento')}`}
          onClick={() => choose(null)}
        >
          {languageBadge(primary)}
        </button>
        {secondary.map((lang) => {
          const own = progress.get(lang)!;
          return (
            <button
              key={lang}
              type="button"
              role="tab"
              aria-selected={shown === lang}
              className="language-pill"
              title={pillTooltip(lang, own, statuses[lang])}
              onClick={() => choose(lang)}
            >
              {languageBadge(lang)} <PillState progress={own} status={statuses[lang]} />
              {own.outdated > 0 && <span className="pill-counter">{own.outdated}</span>}
            </button>
          );
        })}
      </div>
      {stopped ? (
        <button type="button" className="language-alert" onClick={() => useAppStore.getState().openDialog('translationHelp')}>
          <TriangleAlert size={14} aria-hidden /> {stoppedText(statuses[stopped].code)} <strong>{t('Come risolvere')}</strong>
        </button>
      ) : (
        shown && <span className="language-hint muted small">{t('Correggi liberamente: le modifiche valgono solo per questa lingua.')}</span>
      )}
      <span className="language-actions">
        <button type="button" className="icon-button" title={t('Traduci subito le parti mancanti')} aria-label={t('Traduci subito le parti mancanti')} onClick={translateNow}>
          <RefreshCw size={14} aria-hidden />
        </button>
        <button type="button" className="button small" title={t('Impostazioni delle lingue')} onClick={() => useAppStore.getState().openDialog('settings', { tab: 'lingue' })}>
          <Settings2 size={14} aria-hidden /> {t('Lingue…')}
        </button>
      </span>
    </div>
  );
}
