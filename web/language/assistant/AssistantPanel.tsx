// The writing assistant's side panel: the proofreading state, then help for the word, the sentence
// and the paragraph at the cursor, and the real-time suggestion cards.
import { useEffect, useState, type ReactNode } from 'react';
import { Loader2, Settings, X } from 'lucide-react';
import { updateAppSettings, useAppSettings } from '../../document/settings';
import { useAppStore } from '../../document/store';
import { shownLanguage } from '../../document/translations';
import { getActiveEditor } from '../../editor/activeEditor';
import { i18nMark, useTranslate } from '../../i18n';
import { assistantProvider } from '../ai';
import { languageName } from '../languages';
import { proofreadMode } from '../proofing/languageTool';
import { useActiveEditorEditable, useFromActiveEditor } from '../proofing/ui/activeEditorState';
import { matchCapital } from '../proofing/ui/replaceRange';
import { removeCard, useAssistant, type SuggestionCard } from '../proofing/ui/useAssistant';
import { hasHunspellDictionary } from '../spelling/dictionaryCache';
import { thesaurusLookup } from '../spelling/thesaurus';
import { aiConceptReview, aiSentenceRewrites, aiWordHelp, type ConceptReview, type Rewrite, type WordHelp } from './assistantAi';
import { applySuggestion, assistantContext, replaceInParagraph, type AssistantContext } from './ui/assistantContext';
import { wiktionaryLookup, type LookupResult } from './wiktionary';
import './assistant.css';

const LOOKUP_DELAY_MS = 350;
const CONCEPT_MIN_WORDS = 12;
const SPAN_WARNING = i18nMark('Questa parte contiene citazioni o note: copia il testo e sostituiscilo a mano.');
const CARD_WARNING = i18nMark('La frase è cambiata o contiene citazioni o note: applica il suggerimento a mano.');

function usePanelLanguage(): string {
  return useAppStore((state) => shownLanguage(state.project, state.viewLang) ?? state.project?.meta.languages.primary ?? 'it');
}

/** One AI request of the panel: its result, whether it runs, and its error until dismissed. */
function useAiAction<T>() {
  const [state, setState] = useState<{ busy: boolean; result: T | null; error: string | null }>({ busy: false, result: null, error: null });
  const run = (request: () => Promise<T>) => {
    setState({ busy: true, result: null, error: null });
    request().then(
      (result) => setState({ busy: false, result, error: null }),
      (error: unknown) => setState({ busy: false, result: null, error: error instanceof Error ? error.message : String(error) }),
    );
  };
  return { ...state, run, clear: () => setState({ busy: false, result: null, error: null }) };
}

function AiButton({ label, busy, onRun }: { label: string; busy: boolean; onRun: () => void }) {
  return (
    <button type="button" className="button small" disabled={busy} onClick={onRun}>
      {busy && <Loader2 size={14} className="spin" aria-hidden />} {label}
    </button>
  );
}

function Warning({ text, onDismiss }: { text: string; onDismiss: () => void }) {
  const t = useTranslate();
  return (
    <div className="assistant-warning" role="alert">
      <span>{t(text)}</span>
      <button type="button" className="icon-button" title={t('Chiudi')} aria-label={t('Chiudi')} onClick={onDismiss}>
        <X size={14} aria-hidden />
      </button>
    </div>
  );
}

function Section({ title, children }: { title: ReactNode; children: ReactNode }) {
  return (
    <section className="assistant-section">
      <h3>{title}</h3>
      {children}
    </section>
  );
}

const copy = (text: string) => void navigator.clipboard?.writeText(text).catch(() => undefined);
const openSettingsTab = (tab: string) => useAppStore.getState().openDialog('settings', { tab });

function StatusLine({ lang }: { lang: string }) {
  const t = useTranslate();
  const spellcheck = useAppSettings((state) => state.settings.spellcheck);
  useAppSettings((state) => state.settings.customDicts);
  const { proofBusy, proofError, proofCount } = useAssistant();
  const mode = proofreadMode(lang);
  const name = languageName(lang);
  let text: string;
  if (spellcheck === 'native') text = t('Correttore del sistema attivo');
  else if (spellcheck === 'off') text = t('Correttore spento');
  else if (!mode) {
    text =
      spellcheck === 'dictionaries'
        ? t('Nessun dizionario personalizzato per {lang}: aggiungilo nelle impostazioni.', { lang: name })
        : t('LanguageTool non supporta {lang}: puoi aggiungere un dizionario personalizzato nelle impostazioni.', { lang: name });
  } else if (proofBusy) text = t('Controllo in corso…');
  else if (proofError) text = mode === 'languagetool' && hasHunspellDictionary(lang) ? t(proofError) : t('Correttore non raggiungibile: riprova più tardi.');
  else if (proofCount > 0) text = t('{n} segnalazioni nel capitolo: clic sulle parole sottolineate', { n: proofCount });
  else text = t('Nessun errore trovato');
  return (
    <div className="assistant-status">
      <span>{text}</span>
      <button type="button" className="icon-button" title={t('Impostazioni di scrittura')} aria-label={t('Impostazioni di scrittura')} onClick={() => openSettingsTab('scrittura')}>
        <Settings size={16} aria-hidden />
      </button>
    </div>
  );
}

function useLookups(word: string, lang: string): LookupResult[] | null {
  const [results, setResults] = useState<LookupResult[] | null>(null);
  useEffect(() => {
    setResults(null);
    if (word.length < 2) return undefined;
    let current = true;
    const timer = setTimeout(() => {
      void Promise.all([
        thesaurusLookup(word, lang).catch(() => []),
        (wiktionaryLookup(word, lang) ?? Promise.resolve(null)).catch(() => null),
      ]).then(([thesauri, wiktionary]) => {
        if (current) setResults([...thesauri, ...(wiktionary ? [wiktionary] : [])]);
      });
    }, LOOKUP_DELAY_MS);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [word, lang]);
  return results;
}

function WordChoices({ words, editable, onChoose }: { words: string[]; editable: boolean; onChoose: (word: string) => void }) {
  return (
    <div className="assistant-chips">
      {words.map((word) => (
        <button key={word} type="button" className="button small" disabled={!editable} onClick={() => onChoose(word)}>
          {word}
        </button>
      ))}
    </div>
  );
}

function WordSection({ context, lang, withAi, editable }: { context: AssistantContext; lang: string; withAi: boolean; editable: boolean }) {
  const t = useTranslate();
  const word = context.word!;
  const lookups = useLookups(word.word, lang);
  const ai = useAiAction<WordHelp>();
  const [warning, setWarning] = useState<string | null>(null);
  const choose = (replacement: string) => {
    if (!replaceInParagraph(context.map, word.start, word.end, matchCapital(word.word, replacement))) setWarning(SPAN_WARNING);
  };
  const found = (lookups ?? []).filter((r) => r.synonyms.length + r.antonyms.length + r.idioms.length > 0);
  return (
    <Section title={`${t('Parola')}: «${word.word}»`}>
      {warning && <Warning text={warning} onDismiss={() => setWarning(null)} />}
      {found.map((result) => (
        <div key={result.source} className="assistant-card">
          {result.synonyms.length > 0 && <span className="assistant-label">{t('Sinonimi')}</span>}
          <WordChoices words={result.synonyms} editable={editable} onChoose={choose} />
          {result.antonyms.length > 0 && <span className="assistant-label">{t('Contrari')}</span>}
          <WordChoices words={result.antonyms} editable={editable} onChoose={choose} />
          {result.idioms.length > 0 && (
            <>
              <span className="assistant-label">{t('Modi di dire ed espressioni')}</span>
              <ul className="assistant-list">
                {result.idioms.map((idiom) => (
                  <li key={idiom}>{idiom}</li>
                ))}
              </ul>
            </>
          )}
          <span className="assistant-source">{t('Fonte: {src}', { src: result.source })}</span>
        </div>
      ))}
      {lookups !== null && found.length === 0 && <p className="assistant-source">{t('Nessun risultato nel dizionario aperto per questa parola.')}</p>}
      {withAi && <AiButton label={t('Sinonimi, contrari e modi di dire con l’IA')} busy={ai.busy} onRun={() => ai.run(() => aiWordHelp(word.word, context.sentence.sentence, lang))} />}
      {ai.error && <Warning text={ai.error} onDismiss={ai.clear} />}
      {ai.result && (
        <div className="assistant-card">
          <span className="assistant-label">{`${t('Sinonimi')} · ${t('IA')}`}</span>
          <div className="assistant-chips">
            {ai.result.synonyms.map((synonym) => (
              <button key={synonym.word} type="button" className="button small" disabled={!editable} title={synonym.note} onClick={() => choose(synonym.word)}>
                {synonym.note ? `${synonym.word} · ${synonym.note}` : synonym.word}
              </button>
            ))}
          </div>
          <span className="assistant-label">{`${t('Contrari')} · ${t('IA')}`}</span>
          <WordChoices words={ai.result.antonyms} editable={editable} onChoose={choose} />
          <span className="assistant-label">{`${t('Modi di dire ed espressioni')} · ${t('IA')}`}</span>
          <ul className="assistant-list">
            {ai.result.idioms.map((idiom) => (
              <li key={idiom.text}>
                <strong>{idiom.text}</strong>
                {idiom.meaning && ` — ${idiom.meaning}`}
              </li>
            ))}
          </ul>
        </div>
      )}
    </Section>
  );
}

function SentenceSection({ context, lang, withAi, editable }: { context: AssistantContext; lang: string; withAi: boolean; editable: boolean }) {
  const t = useTranslate();
  const { sentence } = context;
  const ai = useAiAction<Rewrite[]>();
  const [warning, setWarning] = useState<string | null>(null);
  const replace = (text: string) => {
    const start = context.map.text.indexOf(sentence.sentence, sentence.start);
    if (start === -1 || !replaceInParagraph(context.map, start, start + sentence.sentence.length, text)) setWarning(SPAN_WARNING);
    else ai.clear();
  };
  return (
    <Section title={t('Frase')}>
      <p className="assistant-quote">{sentence.sentence}</p>
      {warning && <Warning text={warning} onDismiss={() => setWarning(null)} />}
      {withAi && <AiButton label={t('Come migliorare la frase')} busy={ai.busy} onRun={() => ai.run(() => aiSentenceRewrites(sentence.sentence, context.map.text, lang))} />}
      {ai.error && <Warning text={ai.error} onDismiss={ai.clear} />}
      {ai.result?.map((rewrite) => (
        <div key={rewrite.text} className="assistant-card">
          <span>{rewrite.text}</span>
          {rewrite.why && <span className="assistant-source">{rewrite.why}</span>}
          <div className="button-row">
            <button type="button" className="button small primary" disabled={!editable} onClick={() => replace(rewrite.text)}>
              {t('Sostituisci')}
            </button>
            <button type="button" className="button small" onClick={() => copy(rewrite.text)}>
              {t('Copia')}
            </button>
          </div>
        </div>
      ))}
    </Section>
  );
}

function ConceptSection({ context, lang, editable }: { context: AssistantContext; lang: string; editable: boolean }) {
  const t = useTranslate();
  const ai = useAiAction<ConceptReview>();
  const [warning, setWarning] = useState<string | null>(null);
  const { map } = context;
  const replace = (text: string) => {
    const start = map.text.length - map.text.trimStart().length;
    if (!replaceInParagraph(map, start, map.text.trimEnd().length, text)) setWarning(SPAN_WARNING);
  };
  return (
    <Section title={t('Concetto')}>
      {warning && <Warning text={warning} onDismiss={() => setWarning(null)} />}
      <AiButton label={t('Come rafforzare il concetto del paragrafo')} busy={ai.busy} onRun={() => ai.run(() => aiConceptReview(map.text, lang))} />
      {ai.error && <Warning text={ai.error} onDismiss={ai.clear} />}
      {ai.result && (
        <div className="assistant-card">
          <strong>{ai.result.summary}</strong>
          <ul className="assistant-list">
            {ai.result.advice.map((advice) => (
              <li key={advice}>{advice}</li>
            ))}
          </ul>
          <span className="assistant-label">{t('Versione proposta')}</span>
          <span>{ai.result.rewrite}</span>
          <div className="button-row">
            <button type="button" className="button small primary" disabled={!editable} onClick={() => replace(ai.result!.rewrite)}>
              {t('Sostituisci il paragrafo')}
            </button>
            <button type="button" className="button small" onClick={() => copy(ai.result!.rewrite)}>
              {t('Copia')}
            </button>
          </div>
        </div>
      )}
    </Section>
  );
}

function CardView({ card, editable, onFailed }: { card: SuggestionCard; editable: boolean; onFailed: () => void }) {
  const t = useTranslate();
  const apply = () => {
    const editor = getActiveEditor();
    if (!editor || !applySuggestion(editor, card)) onFailed();
    removeCard(card.id);
  };
  return (
    <div className="assistant-card">
      <span className="assistant-label">{t('Hai scritto')}</span>
      <span>{card.sentence}</span>
      <span className="assistant-label">{t('Proposta')}</span>
      <span>{card.suggestion}</span>
      {card.why && <span className="assistant-source">{card.why}</span>}
      <div className="button-row">
        <button type="button" className="button small primary" disabled={!editable} onClick={apply}>
          {t('Applica')}
        </button>
        <button type="button" className="button small" onClick={() => removeCard(card.id)}>
          {t('Ignora')}
        </button>
      </div>
    </div>
  );
}

function RealtimeSection({ withAi, editable }: { withAi: boolean; editable: boolean }) {
  const t = useTranslate();
  const on = useAppSettings((state) => state.settings.realtimeSuggestions);
  const cards = useAssistant((state) => state.cards);
  const [warning, setWarning] = useState<string | null>(null);
  return (
    <Section title={t('Suggerimenti in tempo reale')}>
      <label className="check-row">
        <input type="checkbox" role="switch" checked={on} onChange={(event) => void updateAppSettings({ realtimeSuggestions: event.target.checked })} />
        {on ? t('attivi') : t('spenti')}
      </label>
      {!withAi ? (
        <>
          <p className="assistant-source">
            {t('Per riformulare frasi, rafforzare i concetti e ricevere suggerimenti mentre scrivi serve un servizio di intelligenza artificiale: Claude, oppure uno gratuito (Google Gemini, Groq, OpenRouter) o uno che gira sul tuo computer (Ollama).')}
          </p>
          <button type="button" className="button small" onClick={() => openSettingsTab('app')}>
            {t('Collega un servizio di IA')}
          </button>
        </>
      ) : (
        <>
          {warning && <Warning text={warning} onDismiss={() => setWarning(null)} />}
          {on && cards.length === 0 && <p className="assistant-source">{t('Quando finisci una frase, l’assistente la rilegge e propone un miglioramento solo se serve davvero.')}</p>}
          {cards.map((card) => (
            <CardView key={card.id} card={card} editable={editable} onFailed={() => setWarning(CARD_WARNING)} />
          ))}
        </>
      )}
    </Section>
  );
}

export function AssistantPanel() {
  const t = useTranslate();
  const lang = usePanelLanguage();
  useAppSettings((state) => state.settings);
  const withAi = !!assistantProvider();
  const editable = useActiveEditorEditable();
  const context = useFromActiveEditor((editor) => assistantContext(editor, lang), lang);
  const paragraphWords = context ? context.map.text.split(/\s+/).filter(Boolean).length : 0;
  return (
    <div className="assistant-panel">
      <StatusLine lang={lang} />
      {!context && <p className="assistant-source">{t('Fai clic su una parola o in una frase del testo: qui compaiono sinonimi, contrari e suggerimenti.')}</p>}
      {context?.word && <WordSection key={`${context.map.from}:${context.word.start}:${context.word.word}`} context={context} lang={lang} withAi={withAi} editable={editable} />}
      {context && context.sentence.sentence.length > 3 && <SentenceSection context={context} lang={lang} withAi={withAi} editable={editable} />}
      {context && withAi && paragraphWords > CONCEPT_MIN_WORDS && <ConceptSection context={context} lang={lang} editable={editable} />}
      <RealtimeSection withAi={withAi} editable={editable} />
    </div>
  );
}
