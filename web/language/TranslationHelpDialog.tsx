// Why the translation stopped, and four ways to start it again, each with its key fields and a test.
import { useAppSettings } from '../document/settings';
import { useAppStore } from '../document/store';
import type { TranslationErrorCode } from '../document/translations';
import { translate, uiLocale, useTranslate } from '../i18n';
import { Modal } from '../ui/Modal';
import { aiConfigured } from './ai';
import { AiPresets } from './AiPresets';
import { myMemoryBlockedUntil } from './engines';
import { languageName } from './languages';
import { ExternalLink, KEY_PAGES, SettingInput, useServiceTests } from './ServiceFields';
import { translateNow } from './ui/translationScheduler';
import './languages.css';

const DEEPL_FREE_KEY_EXAMPLE = 'xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx:fx';
const EMAIL_EXAMPLE = 'nome.cognome@example.com';

/** Hours and minutes, two digits each, in the UI's locale. */
function clockTime(at: number): string {
  return new Intl.DateTimeFormat(uiLocale(), { hour: '2-digit', minute: '2-digit' }).format(at);
}

function explanation(code: TranslationErrorCode, message: string, resumesAt: number | null): string {
  switch (code) {
    case 'quota': {
      const text = translate('Il servizio gratuito MyMemory ha esaurito la quota di oggi per la tua connessione (circa 5.000 caratteri al giorno senza e-mail).');
      return resumesAt === null ? text : `${text} ${translate('Riprenderà da solo alle {time}.', { time: clockTime(resumesAt) })}`;
    }
    case 'auth':
      return translate('Una chiave inserita non è valida o è scaduta: controllala nelle impostazioni.');
    case 'network':
      return translate('Il servizio di traduzione non risponde: controlla la connessione a internet.');
    case 'nokey':
      return translate('Non c’è nessun servizio di traduzione disponibile.');
    default:
      return translate('Il servizio di traduzione ha risposto con un errore: {msg}', { msg: translate(message) });
  }
}

const NO_LANGUAGES: readonly string[] = [];

function StoppedBox() {
  const t = useTranslate();
  const secondary = useAppStore((s) => s.project?.meta.languages.secondary ?? NO_LANGUAGES);
  const statuses = useAppStore((s) => s.translationStatus);
  if (secondary.length === 0) return <p className="stopped-box">{t('La tesi non ha ancora altre lingue: aggiungile in Impostazioni → Lingue.')}</p>;
  const stopped = secondary.filter((lang) => statuses[lang]?.error);
  if (stopped.length === 0) return null;
  const first = statuses[stopped[0]];
  const reset = first.until ?? myMemoryBlockedUntil();
  const resumesAt = Number.isFinite(reset) && reset > Date.now() ? reset : null;
  return (
    <div className="stopped-box" role="status">
      <p>{t('Lingue ferme: {langs}', { langs: stopped.map((lang) => languageName(lang)).join(', ') })}</p>
      <p>{explanation(first.code ?? 'other', first.error ?? '', resumesAt)}</p>
    </div>
  );
}

export function TranslationHelpDialog() {
  const t = useTranslate();
  const settings = useAppSettings((s) => s.settings);
  const test = useServiceTests({ single: true, okPrefix: `${t('Funziona!')} `, onSuccess: translateNow });
  const store = useAppStore.getState();
  const retry = () => {
    translateNow();
    store.closeDialog();
  };

  return (
    <Modal
      title={t('Traduzione automatica: come farla funzionare')}
      wide
      onClose={() => store.closeDialog()}
      footer={
        <>
          <button type="button" className="button" onClick={() => store.openDialog('settings', { tab: 'app' })}>
            {t('Tutte le impostazioni dei servizi')}
          </button>
          <button type="button" className="button primary" onClick={retry}>
            {t('Riprova ora')}
          </button>
        </>
      }
    >
      <div className="translation-help">
        <StoppedBox />
        <p>{t('Basta una sola di queste soluzioni. Tutte sono gratuite e la traduzione riparte da sola appena salvi.')}</p>
        <ol>
          <li>
            <h4>{t('Più traduzioni gratis con MyMemory')}</h4>
            <p className="small">{t('Indica la tua e-mail: il limite sale da 5.000 a 50.000 caratteri al giorno. Non serve registrarsi.')}</p>
            <div className="service-row">
              <SettingInput name="mymemoryEmail" kind="email" placeholder={EMAIL_EXAMPLE} />
              {test('mymemory', true)}
            </div>
          </li>
          <li>
            <h4>{t('DeepL: 500.000 caratteri al mese gratis, la qualità migliore')}</h4>
            <p className="small">
              {t('Crea un account «DeepL API Free»: la carta serve solo per la verifica e non viene addebitato nulla. Copia la chiave che finisce con «:fx».')}{' '}
              <ExternalLink href={KEY_PAGES.deepl}>{t('Ottieni la chiave gratuita')}</ExternalLink>
            </p>
            <div className="service-row">
              <SettingInput name="deeplKey" kind="secret" placeholder={DEEPL_FREE_KEY_EXAMPLE} />
              {test('deepl', settings.deeplKey.trim() !== '')}
            </div>
          </li>
          <li>
            <h4>{t('Microsoft Translator: 2 milioni di caratteri al mese gratis')}</h4>
            <p className="small">
              {t('Dal portale di Azure crea una risorsa «Translator» con il piano gratuito F0 e copia chiave e area.')}{' '}
              <ExternalLink href={KEY_PAGES.microsoft}>{t('Ottieni la chiave gratuita')}</ExternalLink>
            </p>
            <div className="service-row">
              <SettingInput name="microsoftKey" kind="secret" placeholder={t('Chiave')} />
              <SettingInput name="microsoftRegion" kind="text" placeholder="westeurope" />
              {test('microsoft', settings.microsoftKey.trim() !== '')}
            </div>
          </li>
          <li>
            <h4>{t('Un’intelligenza artificiale, anche gratuita')}</h4>
            <p className="small">
              {t('Se tutti i servizi di traduzione sono fermi, Scriptor traduce con l’IA collegata. Lo stesso servizio fa funzionare anche l’assistente di scrittura.')}
            </p>
            <AiPresets />
            <div className="service-row">
              <SettingInput name="openaiKey" kind="secret" placeholder={t('Chiave API')} />
              <SettingInput name="openaiModel" kind="text" placeholder={t('Modello')} />
              {test('openai', aiConfigured('openai'))}
            </div>
          </li>
        </ol>
        <p className="muted small">
          {t('Le chiavi restano in un file di impostazioni sul tuo computer, non nel file della tesi. Il testo da tradurre viene inviato al servizio scelto.')}
        </p>
      </div>
    </Modal>
  );
}
