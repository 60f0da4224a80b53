// The popover of a repetition mark: how often the word or sentence recurs, and alternatives to put in its place.
import { useCallback, useEffect, useState } from 'react';
import { RefreshCw } from 'lucide-react';
import { useAppStore } from '../../document/store';
import { shownLanguage } from '../../document/translations';
import { getActiveEditor } from '../../editor/activeEditor';
import { useTranslate } from '../../i18n';
import { assistantProvider } from '../ai';
import { thesaurusLookup } from '../spelling/thesaurus';
import { useDismiss } from '../proofing/ProofPopover';
import { useActiveEditorEditable } from '../proofing/ui/activeEditorState';
import { matchCapital, replaceIfUnchanged } from '../proofing/ui/replaceRange';
import { ignoreRepetition, recordAlternative, useAssistant, type RepeatPopoverState } from '../proofing/ui/useAssistant';
import { aiSentenceRewrites, aiWordHelp } from './assistantAi';
import { wiktionaryLookup } from './wiktionary';
import '../proofing/proofing.css';
import './assistant.css';

const MAX_SHOWN = 8;
const ENOUGH_FROM_DICTIONARIES = 5;
const RIGHT_MARGIN = 320;

/** Trimmed, short, not the word itself nor one already used for this key, each once whatever its case. */
export function filterAlternatives(candidates: string[], word: string, used: ReadonlySet<string>): string[] {
  const seen = new Set([word.toLowerCase(), ...used]);
  return candidates.flatMap((raw) => {
    const alternative = raw.trim();
    const key = alternative.toLowerCase();
    if (!alternative || alternative.length >= 80 || seen.has(key)) return [];
    seen.add(key);
    return [alternative];
  });
}

async function synonymsFromDictionaries(word: string, lang: string): Promise<string[]> {
  const [thesauri, wiktionary] = await Promise.all([
    thesaurusLookup(word, lang).catch(() => []),
    (wiktionaryLookup(word, lang) ?? Promise.resolve(null)).catch(() => null),
  ]);
  return [...thesauri.flatMap((result) => result.synonyms), ...(wiktionary?.synonyms ?? [])];
}

export async function findAlternatives(popover: RepeatPopoverState, lang: string, used: ReadonlySet<string>): Promise<string[]> {
  const withAi = !!assistantProvider();
  if (popover.kind === 'phrase') {
    if (!withAi) return [];
    const rewrites = await aiSentenceRewrites(popover.surface, popover.surface, lang);
    return filterAlternatives(rewrites.map((rewrite) => rewrite.text), popover.surface, used);
  }
  let alternatives = filterAlternatives(await synonymsFromDictionaries(popover.surface, lang), popover.surface, used);
  if (alternatives.length < ENOUGH_FROM_DICTIONARIES && withAi) {
    const help = await aiWordHelp(popover.surface, '', lang);
    alternatives = filterAlternatives([...alternatives, ...help.synonyms.map((synonym) => synonym.word)], popover.surface, used);
  }
  return alternatives;
}

const closeRepeatPopover = () => useAssistant.setState({ repeatPopover: null });

export function RepetitionPopover() {
  const t = useTranslate();
  const popover = useAssistant((state) => state.repeatPopover);
  const used = useAssistant((state) => (popover ? state.repeatUsed.get(popover.key) : undefined));
  const lang = useAppStore((state) => shownLanguage(state.project, state.viewLang) ?? state.project?.meta.languages.primary ?? 'it');
  const editable = useActiveEditorEditable();
  const ref = useDismiss(!!popover, '.repeat', closeRepeatPopover);
  const [alternatives, setAlternatives] = useState<string[] | null>(null);
  const [round, setRound] = useState(0);
  const withAi = !!assistantProvider();

  useEffect(() => {
    if (!popover) return undefined;
    let current = true;
    setAlternatives(null);
    findAlternatives(popover, lang, used ?? new Set())
      .catch(() => [])
      .then((found) => current && setAlternatives(found));
    return () => {
      current = false;
    };
    // A new popover or a refresh looks again; the alternatives used are read at that moment.
  }, [popover, lang, round]);

  const choose = useCallback(
    (alternative: string) => {
      const editor = getActiveEditor();
      if (!popover || !editor) return closeRepeatPopover();
      if (replaceIfUnchanged(editor, popover.from, popover.to, popover.surface, matchCapital(popover.surface, alternative))) {
        recordAlternative(popover.key, alternative);
      } else {
        closeRepeatPopover();
      }
    },
    [popover],
  );

  if (!popover) return null;
  const openSettings = () => {
    closeRepeatPopover();
    useAppStore.getState().openDialog('settings', { tab: 'scrittura' });
  };
  const emptyText =
    popover.kind === 'phrase'
      ? withAi
        ? t('Nessuna alternativa trovata.')
        : t('Per riformulare le frasi serve un servizio di IA.')
      : withAi
        ? t('Nessuna alternativa trovata.')
        : t('Nessun sinonimo nei dizionari. Collega un servizio di IA o aggiungi un thesaurus per averne di più.');
  return (
    <div
      ref={ref}
      className="mark-popover repeat-popover"
      // A press on the popover leaves the focus, and the cursor, in the editor.
      onMouseDown={(event) => event.preventDefault()}
      role="dialog"
      aria-label={t('Ripetizione')}
      style={{ left: Math.max(8, Math.min(popover.x, window.innerWidth - RIGHT_MARGIN)), top: popover.y }}
    >
      <div className="mark-popover-kind">{t('Ripetizione')}</div>
      <p className="mark-popover-message">
        {popover.kind === 'word' ? t('«{word}» ripetuta {n} volte', { word: popover.surface, n: popover.count }) : t('Frase ripetuta o molto simile')}
      </p>
      {alternatives === null ? (
        <p className="assistant-source">{t('Cerco alternative…')}</p>
      ) : alternatives.length > 0 ? (
        <div className="mark-popover-choices">
          {alternatives.slice(0, MAX_SHOWN).map((alternative) => (
            <button key={alternative} type="button" className="button small primary" disabled={!editable} onClick={() => choose(alternative)}>
              {alternative}
            </button>
          ))}
        </div>
      ) : (
        <p className="mark-popover-message">
          {emptyText}{' '}
          <button type="button" className="link-button" onClick={openSettings}>
            {t('Impostazioni')}
          </button>
        </p>
      )}
      <div className="mark-popover-actions">
        {popover.kind === 'word' && withAi && <span className="assistant-source">{t('anche con l’IA')}</span>}
        <button type="button" className="button small" onClick={() => ignoreRepetition(lang, popover.key)}>
          {t('Non evidenziare più')}
        </button>
        {alternatives !== null && (
          <button type="button" className="button small" title={t('Aggiorna')} aria-label={t('Aggiorna')} onClick={() => setRound((n) => n + 1)}>
            <RefreshCw size={14} aria-hidden />
          </button>
        )}
      </div>
    </div>
  );
}
