// The tab "Lingua e servizi": the UI language, the keys of the translation and AI
// services with a test for each, and the panels of backups, updates and the About box.
import { useState, type ReactNode } from 'react';
import { Check, Loader2, TriangleAlert } from 'lucide-react';
import { openExternal } from '../document/fileAccess';
import { updateAppSettings, useAppSettings, type AppSettings } from '../document/settings';
import { setUiLanguage, translate, UI_LANGUAGES, useTranslate, useUiLanguage } from '../i18n';
import { aiConfigured } from '../language/ai';
import { AiPresets } from '../language/AiPresets';
import { testTranslationEngine } from '../language/translate';
import { AboutBox } from './AboutBox';
import { BackupSettings } from './BackupSettings';
import { Field } from '../ui/Modal';
import { UpdatesPanel } from './UpdatesPanel';
import '../assets/settings.css';

// Pages where the user gets each key (deployment settings).
const KEY_PAGES = {
  deepl: 'https://www.deepl.com/pro-api',
  microsoft: 'https://azure.microsoft.com/products/ai-services/ai-translator',
  google: 'https://cloud.google.com/translate',
  claude: 'https://console.anthropic.com/settings/keys',
};

type TextSettingKey = { [K in keyof AppSettings]: AppSettings[K] extends string ? K : never }[keyof AppSettings];

type TestState = { status: 'idle' } | { status: 'busy' } | { status: 'ok'; message: string } | { status: 'error'; message: string };

function SettingInput({ name, kind, placeholder }: { name: TextSettingKey; kind: 'text' | 'secret' | 'email'; placeholder?: string }) {
  const value = useAppSettings((state) => state.settings[name]);
  return (
    <input
      type={kind === 'secret' ? 'password' : kind}
      autoComplete="off"
      spellCheck={false}
      value={value}
      placeholder={placeholder}
      onChange={(event) => void updateAppSettings({ [name]: event.target.value })}
    />
  );
}

function ExternalLink({ href, children }: { href: string; children: ReactNode }) {
  return (
    <button type="button" className="link-button" onClick={() => void openExternal(href)}>
      {children}
    </button>
  );
}

const withoutTags = (text: string) => text.replace(/<[^>]*>/g, '');

function ServiceTest({ state, enabled, onTest }: { state: TestState; enabled: boolean; onTest: () => void }) {
  const t = useTranslate();
  return (
    <>
      <button type="button" className="button small" disabled={!enabled || state.status === 'busy'} onClick={onTest}>
        {state.status === 'busy' && <Loader2 size={12} className="spin" aria-hidden />}
        {t('Prova')}
      </button>
      {state.status === 'ok' && (
        <span className="service-test ok">
          <Check size={14} aria-label={t('Funziona')} />
          {withoutTags(state.message)}
        </span>
      )}
      {state.status === 'error' && (
        <span className="service-test error">
          <TriangleAlert size={14} aria-hidden />
          {translate(state.message)}
        </span>
      )}
    </>
  );
}

function UiLanguageChoice() {
  const t = useTranslate();
  const current = useUiLanguage((state) => state.lang);
  return (
    <Field label={t('Lingua dell’app (menu e documentazione)')}>
      <div className="language-choices" role="group">
        {UI_LANGUAGES.map((language) => (
          <button
            key={language.id}
            type="button"
            className="button small"
            aria-pressed={language.id === current}
            dir={language.rtl ? 'rtl' : 'ltr'}
            lang={language.id}
            onClick={() => void setUiLanguage(language.id)}
          >
            {language.native}
          </button>
        ))}
      </div>
    </Field>
  );
}

export function ServicesSettings() {
  const t = useTranslate();
  const settings = useAppSettings((state) => state.settings);
  const [tests, setTests] = useState<Record<string, TestState>>({});
  const test = (id: string, enabled: boolean) => {
    const state = tests[id] ?? { status: 'idle' };
    const run = async () => {
      setTests((all) => ({ ...all, [id]: { status: 'busy' } }));
      try {
        const message = await testTranslationEngine(id);
        setTests((all) => ({ ...all, [id]: { status: 'ok', message } }));
      } catch (error) {
        setTests((all) => ({ ...all, [id]: { status: 'error', message: error instanceof Error ? error.message : String(error) } }));
      }
    };
    return <ServiceTest state={state} enabled={enabled} onTest={() => void run()} />;
  };

  return (
    <div className="services-settings">
      <UiLanguageChoice />

      <section className="settings-section">
        <h3>{t('Servizi di traduzione')}</h3>
        <p className="muted small">
          {t('MyMemory funziona subito, senza chiave, con un limite giornaliero. Per tesi lunghe conviene una chiave gratuita di DeepL o Microsoft.')}
        </p>
        <Field
          label={t('DeepL — chiave API (gratuita fino a 500.000 caratteri al mese)')}
          hint={<ExternalLink href={KEY_PAGES.deepl}>{t('Ottieni la chiave gratuita')}</ExternalLink>}
        >
          <div className="service-row">
            <SettingInput name="deeplKey" kind="secret" placeholder="xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx:fx" />
            {test('deepl', settings.deeplKey !== '')}
          </div>
        </Field>
        <Field
          label={t('Microsoft Translator — chiave (gratuita fino a 2 milioni di caratteri al mese)')}
          hint={<ExternalLink href={KEY_PAGES.microsoft}>{t('Ottieni la chiave gratuita')}</ExternalLink>}
        >
          <div className="service-row">
            <SettingInput name="microsoftKey" kind="secret" />
            <SettingInput name="microsoftRegion" kind="text" placeholder={t('Area (es. westeurope)')} />
            {test('microsoft', settings.microsoftKey !== '')}
          </div>
        </Field>
        <Field label={t('Google Cloud Translation — chiave API')} hint={<ExternalLink href={KEY_PAGES.google}>{t('Ottieni la chiave')}</ExternalLink>}>
          <div className="service-row">
            <SettingInput name="googleKey" kind="secret" />
            {test('google', settings.googleKey !== '')}
          </div>
        </Field>
        <Field label={t('MyMemory — e-mail (facoltativa, alza il limite a 50.000 caratteri al giorno)')}>
          <div className="service-row">
            <SettingInput name="mymemoryEmail" kind="email" />
            {test('mymemory', true)}
          </div>
        </Field>
      </section>

      <section className="settings-section">
        <h3>{t('Intelligenza artificiale')}</h3>
        <p className="muted small">
          {t('Un servizio di IA migliora le traduzioni, traduce quando gli altri servizi sono fermi e fa funzionare l’assistente di scrittura. Alcuni sono gratuiti.')}
        </p>
        <AiPresets />
        <Field
          label={t('Claude (Anthropic) — chiave API')}
          hint={
            <>
              <ExternalLink href={KEY_PAGES.claude}>{t('Crea una chiave')}</ExternalLink>
              {' · '}
              {t('modello Claude Opus 5.5')}
            </>
          }
        >
          <div className="service-row">
            <SettingInput name="anthropicKey" kind="secret" placeholder="sk-ant-…" />
            {test('claude', settings.anthropicKey !== '')}
          </div>
        </Field>
        <Field label={t('Servizio compatibile con OpenAI (OpenAI, Mistral, DeepSeek, OpenRouter, Ollama…)')}>
          <div className="service-row">
            <SettingInput name="openaiBaseUrl" kind="text" placeholder="https://api.openai.com/v1" />
            <SettingInput name="openaiKey" kind="secret" placeholder={t('Chiave API')} />
            <SettingInput name="openaiModel" kind="text" placeholder={t('Modello (es. gpt-4o-mini, mistral-large-latest)')} />
            {test('openai', aiConfigured('openai'))}
          </div>
        </Field>
        <p className="muted small">
          {t('Le chiavi restano in un file di impostazioni sul tuo computer, non nel file della tesi. Il testo da tradurre viene inviato al servizio scelto.')}
        </p>
      </section>

      <BackupSettings />
      <UpdatesPanel />
      <AboutBox />
    </div>
  );
}
