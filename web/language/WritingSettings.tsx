// The tab "Correttore e assistente", shown in the thesis settings and in the application's: the
// checker, the personal dictionary, the imported dictionaries and the writing assistant's AI.
import { X } from 'lucide-react';
import { updateAppSettings, useAppSettings, type AppSettings } from '../document/settings';
import { i18nMark, useTranslate } from '../i18n';
import { Field } from '../ui/Modal';
import { aiConfigured } from './ai';
import { AiPresets } from './AiPresets';
import { PUBLIC_LANGUAGETOOL_SERVER } from './proofing/languageTool';
import { DictionariesPanel } from './spelling/DictionariesPanel';
import './writingSettings.css';

type Checker = AppSettings['spellcheck'];
type TextSetting = 'ltServer' | 'ltUser' | 'ltKey' | 'openaiKey' | 'openaiModel';

const CHECKERS: { value: Checker; title: string; description: string[] }[] = [
  {
    value: 'languagetool',
    title: i18nMark('LanguageTool (consigliato)'),
    description: [
      i18nMark('Gratuito, senza chiave: ortografia, grammatica, punteggiatura e stile in oltre 30 lingue, arabo compreso. Per cinese e giapponese i controlli sono pochi: lì conviene l’assistente con l’IA.'),
      i18nMark('I paragrafi vengono inviati per il controllo al servizio LanguageTool (languagetool.org), o al server che indichi qui sotto.'),
    ],
  },
  {
    value: 'dictionaries',
    title: i18nMark('Dizionari personalizzati'),
    description: [i18nMark('Solo ortografia, con i dizionari che carichi qui sotto (Hunspell, elenchi di parole). Funziona senza connessione e in qualsiasi lingua; niente viene inviato fuori dal computer.')],
  },
  {
    value: 'native',
    title: i18nMark('Correttore del sistema'),
    description: [i18nMark('Solo ortografia, con i dizionari installati sul computer. Funziona senza connessione.')],
  },
  { value: 'off', title: i18nMark('Spento'), description: [] },
];

function TextSettingInput({ name, secret, placeholder }: { name: TextSetting; secret?: boolean; placeholder?: string }) {
  const value = useAppSettings((state) => state.settings[name]);
  return (
    <input
      type={secret ? 'password' : 'text'}
      autoComplete={secret ? 'new-password' : 'off'}
      spellCheck={false}
      value={value}
      placeholder={placeholder}
      onChange={(event) => void updateAppSettings({ [name]: event.target.value })}
    />
  );
}

function CheckerChoice() {
  const t = useTranslate();
  const spellcheck = useAppSettings((state) => state.settings.spellcheck);
  return (
    <div className="checker-choices" role="radiogroup" aria-label={t('Correttore ortografico e grammaticale')}>
      {CHECKERS.map((checker) => (
        <button
          key={checker.value}
          type="button"
          role="radio"
          aria-checked={spellcheck === checker.value}
          className={`checker-card${spellcheck === checker.value ? ' selected' : ''}`}
          onClick={() => void updateAppSettings({ spellcheck: checker.value })}
        >
          <strong>{t(checker.title)}</strong>
          {checker.description.map((line) => (
            <span key={line}>{t(line)}</span>
          ))}
        </button>
      ))}
    </div>
  );
}

function LanguageToolServer() {
  const t = useTranslate();
  return (
    <details className="writing-details">
      <summary>{t('Server LanguageTool e account Premium (facoltativo)')}</summary>
      <Field label={t('Indirizzo del server')}>
        <TextSettingInput name="ltServer" placeholder={PUBLIC_LANGUAGETOOL_SERVER} />
      </Field>
      <Field label={t('Nome utente Premium')}>
        <TextSettingInput name="ltUser" />
      </Field>
      <Field label={t('Chiave API Premium')}>
        <TextSettingInput name="ltKey" secret />
      </Field>
    </details>
  );
}

function PersonalDictionary() {
  const t = useTranslate();
  const words = useAppSettings((state) => state.settings.personalWords);
  return (
    <div className="field">
      <span className="field-label">{t('Dizionario personale')}</span>
      <div className="personal-words">
        {words.length === 0 && <span className="field-hint">{t('Ancora nessuna parola.')}</span>}
        {words.map((word) => (
          <button
            key={word}
            type="button"
            className="personal-word"
            title={t('Togli')}
            onClick={() => void updateAppSettings({ personalWords: words.filter((other) => other !== word) })}
          >
            {word} <X size={12} aria-hidden />
          </button>
        ))}
      </div>
      <span className="field-hint">
        {t('Parole che il correttore non segnala più (nomi propri, termini tecnici). Si aggiungono dal riquadro che si apre cliccando su una parola sottolineata.')}
      </span>
    </div>
  );
}

function AssistantChoices() {
  const t = useTranslate();
  const settings = useAppSettings((state) => state.settings);
  const claude = aiConfigured('claude');
  const openai = aiConfigured('openai');
  return (
    <>
      <h3>{t('Assistente di scrittura')}</h3>
      <p className="field-hint">
        {t('Sinonimi, contrari e modi di dire arrivano gratis da Wiktionary per italiano, inglese, tedesco, spagnolo, francese e russo, e dai thesaurus personalizzati che carichi in qualsiasi lingua. Con un servizio di intelligenza artificiale l’assistente funziona in tutte le lingue: sinonimi con le sfumature, modi di dire, frasi riformulate, concetti rafforzati e suggerimenti in tempo reale.')}
      </p>
      <Field label={t('Intelligenza artificiale da usare')}>
        <select value={settings.assistantAi} onChange={(event) => void updateAppSettings({ assistantAi: event.target.value as AppSettings['assistantAi'] })}>
          <option value="auto">{t('Automatica: quella configurata')}</option>
          <option value="claude" disabled={!claude}>
            {t('Claude (Anthropic)')}
          </option>
          <option value="openai" disabled={!openai}>
            {t('Servizio compatibile con OpenAI')}
          </option>
          <option value="off">{t('Nessuna')}</option>
        </select>
      </Field>
      <label className="check-row">
        <input type="checkbox" checked={settings.realtimeSuggestions} onChange={(event) => void updateAppSettings({ realtimeSuggestions: event.target.checked })} />
        {t('Suggerimenti in tempo reale: quando finisci una frase, l’assistente propone un miglioramento solo se serve')}
      </label>
      <label className="check-row">
        <input type="checkbox" checked={settings.highlightRepetitions} onChange={(event) => void updateAppSettings({ highlightRepetitions: event.target.checked })} />
        {t('Evidenzia in arancione le parole usate troppe volte e le frasi ripetute o molto simili; un clic apre le alternative')}
      </label>
      {!claude && !openai && (
        <div className="ai-setup">
          <p>{t('Nessun servizio di IA collegato. Scegline uno gratuito qui sotto oppure inserisci una chiave Claude nella scheda App.')}</p>
          <AiPresets />
          <Field label={t('Chiave API')}>
            <TextSettingInput name="openaiKey" secret />
          </Field>
          <Field label={t('Modello')}>
            <TextSettingInput name="openaiModel" />
          </Field>
        </div>
      )}
    </>
  );
}

export function WritingSettings() {
  const t = useTranslate();
  const spellcheck = useAppSettings((state) => state.settings.spellcheck);
  return (
    <div className="writing-settings">
      <h3>{t('Correttore ortografico e grammaticale')}</h3>
      <CheckerChoice />
      {spellcheck === 'languagetool' && <LanguageToolServer />}
      <PersonalDictionary />
      <DictionariesPanel />
      <AssistantChoices />
    </div>
  );
}
