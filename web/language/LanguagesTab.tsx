// The tab "Lingue" of the thesis settings: the reference language, the secondary languages and
// how they are translated.
import { useMemo, useState } from 'react';
import { ArrowUpToLine, X } from 'lucide-react';
import type { Project } from '../document/project';
import { useAppSettings } from '../document/settings';
import { MAX_SECONDARY_LANGUAGES, useAppStore } from '../document/store';
import { commitEditor } from '../editor/activeEditor';
import { CheckboxField } from '../export/settings/CheckboxField';
import { i18nMark, useTranslate, useUiLanguage } from '../i18n';
import { Field } from '../ui/Modal';
import { aiConfigured } from './ai';
import { languageName, languageOptions, nativeLanguageName } from './languages';
import './languages.css';

const MAX_LANGUAGES = 1 + MAX_SECONDARY_LANGUAGES;

interface EngineOption {
  id: string;
  label: string;
  note: string;
  usable: () => boolean;
}

const hasKey = (key: 'deeplKey' | 'microsoftKey' | 'googleKey') => () => useAppSettings.getState().settings[key].trim() !== '';

const ENGINE_OPTIONS: readonly EngineOption[] = [
  { id: 'auto', label: i18nMark('Automatico: il migliore disponibile per ogni lingua'), note: i18nMark('DeepL, poi Microsoft, poi Google, poi MyMemory'), usable: () => true },
  { id: 'deepl', label: 'DeepL', note: i18nMark('la qualità migliore per le lingue europee'), usable: hasKey('deeplKey') },
  { id: 'microsoft', label: 'Microsoft Translator', note: i18nMark('oltre 130 lingue'), usable: hasKey('microsoftKey') },
  { id: 'google', label: 'Google Cloud Translation', note: i18nMark('oltre 130 lingue'), usable: hasKey('googleKey') },
  { id: 'mymemory', label: 'MyMemory', note: i18nMark('gratuito senza chiave, limite giornaliero'), usable: () => true },
  { id: 'ai', label: i18nMark('Solo IA (traduzione diretta)'), note: i18nMark('serve una chiave IA'), usable: () => aiConfigured('claude') || aiConfigured('openai') },
];

const hasTranslations = (project: Project) =>
  project.chapters.some((chapter) => Object.values(chapter.translations ?? {}).some((translation) => translation.title !== '' || Object.keys(translation.blocks).length > 0));

/** A language's option text: its name, and its native name when that reads differently. */
function optionText(code: string, name = languageName(code), native = nativeLanguageName(code)): string {
  return native === name ? name : `${name} — ${native}`;
}

/** The language's name, then its native name when that reads differently. */
function LanguageNames({ code }: { code: string }) {
  const name = languageName(code);
  const native = nativeLanguageName(code);
  return (
    <>
      <strong>{name}</strong>
      {native !== name && <span className="language-native">{native}</span>}
    </>
  );
}

export function LanguagesTab() {
  const t = useTranslate();
  const uiLang = useUiLanguage((s) => s.lang);
  const project = useAppStore((s) => s.project);
  const viewLang = useAppStore((s) => s.viewLang);
  useAppSettings((s) => s.settings);
  const [adding, setAdding] = useState('');
  // The names are in the UI language: rebuilt when it changes.
  const options = useMemo(() => languageOptions(), [uiLang]);
  if (!project) return null;

  const store = useAppStore.getState();
  const { primary, secondary } = project.meta.languages;
  const { translation } = project.meta;
  const frozen = !!project.frozen;
  const full = secondary.length + 1 >= MAX_LANGUAGES;
  const known = new Set(options.map((option) => option.code));
  const addable = options.filter((option) => option.code !== primary && !secondary.includes(option.code));

  const setReference = (language: string) => {
    if (language === primary) return;
    if (secondary.includes(language)) {
      const question = t('{lang} diventa la lingua di riferimento. Il testo attuale in {old} diventa una traduzione corretta a mano: non si perde nulla. Continuare?', {
        lang: languageName(language),
        old: languageName(primary),
      });
      if (!window.confirm(question)) return;
      commitEditor();
      store.promoteLanguage(language);
      return;
    }
    if (hasTranslations(project) && !window.confirm(t('Cambi solo l’etichetta della lingua di riferimento: il testo non viene tradotto. Continuare?'))) return;
    commitEditor();
    store.setLanguages({ primary: language, secondary: secondary.filter((code) => code !== language) });
  };

  const add = () => {
    if (!adding || full) return;
    store.setLanguages({ primary, secondary: [...secondary, adding] });
    setAdding('');
  };

  const remove = (language: string) => {
    if (!window.confirm(t('Togliere {lang}? Le traduzioni restano nel file e tornano se la aggiungi di nuovo.', { lang: languageName(language) }))) return;
    const shown = viewLang === language;
    if (shown) commitEditor();
    store.setLanguages({ primary, secondary: secondary.filter((code) => code !== language) });
    if (shown) store.setViewLang(null);
  };

  const engine = ENGINE_OPTIONS.find((option) => option.id === translation.engine) ?? ENGINE_OPTIONS[0];
  const missingKey = ` (${t('chiave mancante')})`;

  return (
    <div className="languages-tab">
      <p className="muted small">
        {t('Scrivi la tesi nella lingua di riferimento: le altre lingue si aggiornano in sottofondo mentre scrivi. Puoi correggere a mano ogni lingua: le correzioni non toccano la lingua di riferimento e non vengono più sovrascritte.')}
      </p>
      <Field label={t('Lingua di riferimento (quella in cui scrivi)')}>
        <select value={primary} disabled={frozen} onChange={(event) => setReference(event.target.value)}>
          {!known.has(primary) && <option value={primary}>{primary}</option>}
          {options.map((option) => (
            <option key={option.code} value={option.code}>
              {optionText(option.code, option.name, option.native)}
            </option>
          ))}
        </select>
      </Field>
      <Field label={t('Aggiungi una lingua ({n} di {max})', { n: secondary.length + 1, max: MAX_LANGUAGES })}>
        <div className="service-row">
          <select value={adding} disabled={frozen || full} onChange={(event) => setAdding(event.target.value)}>
            <option value="">{t('Scegli una lingua…')}</option>
            {addable.map((option) => (
              <option key={option.code} value={option.code}>
                {optionText(option.code, option.name, option.native)}
              </option>
            ))}
          </select>
          <button type="button" className="button small" disabled={frozen || full || !adding} onClick={add}>
            {t('Aggiungi')}
          </button>
        </div>
      </Field>
      <ul className="language-list">
        <li>
          <LanguageNames code={primary} /> <span className="language-reference">{t('riferimento')}</span>
        </li>
        {secondary.map((code) => (
          <li key={code}>
            <LanguageNames code={code} />
            <span className="language-actions">
              <button type="button" className="icon-button" disabled={frozen} title={t('Rendi lingua di riferimento')} aria-label={t('Rendi lingua di riferimento')} onClick={() => setReference(code)}>
                <ArrowUpToLine size={14} aria-hidden />
              </button>
              <button type="button" className="icon-button" disabled={frozen} title={t('Togli')} aria-label={t('Togli')} onClick={() => remove(code)}>
                <X size={14} aria-hidden />
              </button>
            </span>
          </li>
        ))}
      </ul>

      <h3>{t('Traduzione automatica')}</h3>
      <CheckboxField checked={translation.auto} disabled={frozen} onChange={(auto) => store.updateTranslationSettings({ auto })}>
        {t('Aggiorna le altre lingue in sottofondo mentre scrivi')}
      </CheckboxField>
      <Field label={t('Motore di traduzione')} hint={t(engine.note)}>
        <select value={engine.id} disabled={frozen} onChange={(event) => store.updateTranslationSettings({ engine: event.target.value })}>
          {ENGINE_OPTIONS.map((option) => (
            <option key={option.id} value={option.id} disabled={!option.usable()}>
              {t(option.label) + (option.usable() ? '' : missingKey)}
            </option>
          ))}
        </select>
      </Field>
      <Field label={t('Revisione con intelligenza artificiale')} hint={t('L’IA rilegge la traduzione automatica: registro accademico, terminologia coerente, errori corretti.')}>
        <select value={translation.reviser} disabled={frozen} onChange={(event) => store.updateTranslationSettings({ reviser: event.target.value })}>
          <option value="off">{t('Nessuna')}</option>
          <option value="claude" disabled={!aiConfigured('claude')}>
            {t('Claude (Anthropic)') + (aiConfigured('claude') ? '' : missingKey)}
          </option>
          <option value="openai" disabled={!aiConfigured('openai')}>
            {t('Servizio compatibile con OpenAI') + (aiConfigured('openai') ? '' : ` (${t('non configurato')})`)}
          </option>
        </select>
      </Field>
      <CheckboxField checked={translation.combine} disabled={frozen || translation.reviser === 'off'} onChange={(combine) => store.updateTranslationSettings({ combine })}>
        {t('Combina più motori: l’IA confronta le traduzioni di due servizi e scrive la versione migliore')}
      </CheckboxField>
      <p className="muted small">
        {t('Le chiavi dei servizi si inseriscono nella scheda «App»: restano sul tuo computer e non finiscono nel file della tesi.')}{' '}
        <button type="button" className="link-button" onClick={() => store.openDialog('settings', { tab: 'app' })}>
          {t('Apri la scheda App')}
        </button>
      </p>
    </div>
  );
}
