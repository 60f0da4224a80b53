// The tab "Lingua e servizi": the UI language, the keys of the translation and AI
// services with a test for each, and the panels of backups, updates and the About box.
import { useAppSettings } from '../document/settings';
import { setUiLanguage, UI_LANGUAGES, useTranslate, useUiLanguage } from '../i18n';
import { aiConfigured } from '../language/ai';
import { AiPresets } from '../language/AiPresets';
import { ExternalLink, KEY_PAGES, SettingInput, useServiceTests } from '../language/ServiceFields';
import { AboutBox } from './AboutBox';
import { BackupSettings } from './BackupSettings';
import { GoogleAccountSettings } from '../research/google/GoogleAccountSettings';
import { Field } from '../ui/Modal';
import { UpdatesPanel } from './UpdatesPanel';
import '../assets/settings.css';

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
  const test = useServiceTests();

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
      <GoogleAccountSettings />
      <UpdatesPanel />
      <AboutBox />
    </div>
  );
}
