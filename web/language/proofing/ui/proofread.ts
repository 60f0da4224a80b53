// The two marking extensions of the chapter editor: proofreading (spelling, grammar, style) and
// repetitions. Each keeps a DecorationSet mapped through every transaction and replaced after a pass;
// the view draws the part of it near the visible part of the editor.
import { Extension } from '@tiptap/core';
import type { EditorState, PluginKey } from '@tiptap/pm/state';
import { Decoration, DecorationSet, type EditorView } from '@tiptap/pm/view';
import { getAppSettings, useAppSettings, type AppSettings } from '../../../document/settings';
import { i18nMark } from '../../../i18n';
import type { Issue } from '../../issue';
import { checkWithDictionaries } from '../../spelling/dictionaryCheck';
import { hasHunspellDictionary, hasSpellingDictionaries, loadDictionaries } from '../../spelling/dictionaryCache';
import { isSentenceEnd } from '../../assistant/sentences';
import { realtimeSuggestion } from '../../assistant/ui/realtime';
import { languageToolCheck, proofreadMode } from '../languageTool';
import { repetitionAnalyser, type RepetitionMark } from '../repetitions';
import { textRange, type TextMap } from '../textSpan';
import { documentTextMaps } from './textMap';
import { assistantState, ignoreKey, useAssistant } from './useAssistant';
import { markLayer, markPlugins, marksOf, showMarks, type MarkLayer } from './visibleMarks';

const proofLayer = markLayer('scriptor-proofread');
const repetitionLayer = markLayer('scriptor-repetition');
export const proofreadPluginKey = proofLayer.marks;
export const repetitionPluginKey = repetitionLayer.marks;

export const PROOF_FIRST_PASS_MS = 900;
export const PROOF_AFTER_EDIT_MS = 1500;
export const PROOF_AFTER_SETTINGS_MS = 200;
export const REALTIME_AFTER_SENTENCE_MS = 2200;
export const REPEAT_FIRST_MS = 1200;
export const REPEAT_AFTER_EDIT_MS = 1800;
export const REPEAT_AFTER_SWITCH_MS = 150;
export const REPEAT_AFTER_IGNORE_MS = 100;
const BATCH_LIMIT = 6000;
const FALLBACK_NOTICE = i18nMark('LanguageTool non raggiungibile: controllo con i dizionari personalizzati.');
const PROOF_SETTINGS: (keyof AppSettings)[] = ['spellcheck', 'personalWords', 'ltServer', 'customDicts'];

/** What a paragraph's check found; provisional when the dictionaries stood in for LanguageTool. */
interface CachedCheck {
  issues: Issue[];
  provisional: boolean;
}

// Both live for the page's life, across chapters: a paragraph is checked again only when its text changes.
const proofCache = new Map<string, CachedCheck>();
const beingChecked = new Set<string>();
let languageToolAnswers = true;

export function clearProofreadingCache(): void {
  proofCache.clear();
}

const cacheKey = (lang: string, text: string) => `${lang}|${text}`;

function showDecorations(view: EditorView, layer: MarkLayer, decorations: Decoration[]): void {
  if (view.isDestroyed) return;
  showMarks(view, layer, DecorationSet.create(view.state.doc, decorations));
}

/** Redraws the proofreading marks from the cache; answers how many were drawn. */
export function drawProofMarks(view: EditorView, lang: string): number {
  const { ignored } = assistantState();
  const decorations: Decoration[] = [];
  for (const map of documentTextMaps(view.state.doc)) {
    for (const issue of proofCache.get(cacheKey(lang, map.text))?.issues ?? []) {
      const word = map.text.slice(issue.offset, issue.offset + issue.length);
      const range = textRange(map, issue.offset, issue.length);
      if (!range || ignored.has(ignoreKey(issue.ruleId, word))) continue;
      const attrs = { class: `proof proof-${issue.kind}`, title: issue.short || issue.message };
      decorations.push(Decoration.inline(range.from, range.to, attrs, { issue, word }));
    }
  }
  showDecorations(view, proofLayer, decorations);
  useAssistant.setState({ proofCount: decorations.length });
  return decorations.length;
}

/** The distinct paragraph texts not yet checked (or checked only provisionally while LanguageTool answers). */
function pendingTexts(view: EditorView, lang: string): string[] {
  const texts = new Set<string>();
  for (const { text } of documentTextMaps(view.state.doc)) {
    const key = cacheKey(lang, text);
    const cached = proofCache.get(key);
    const stale = !cached || (cached.provisional && languageToolAnswers);
    if (text.trim().length > 1 && stale && !beingChecked.has(key)) texts.add(text);
  }
  return [...texts];
}

function takeBatch(pending: string[]): string[] {
  const batch: string[] = [];
  let size = 0;
  for (const text of pending) {
    if (batch.length > 0 && size + text.length + 2 >= BATCH_LIMIT) break;
    batch.push(text);
    size += text.length + 2;
  }
  return batch;
}

/** The batch's issues for each of its paragraphs, offsets made relative to the paragraph. */
function splitIssues(batch: string[], issues: Issue[]): Issue[][] {
  let start = 0;
  return batch.map((text) => {
    const end = start + text.length;
    const own = issues
      .filter((issue) => issue.offset >= start && issue.offset + issue.length <= end)
      .map((issue) => ({ ...issue, offset: issue.offset - start }));
    start = end + 2;
    return own;
  });
}

async function checkBatch(text: string, lang: string, mode: 'languagetool' | 'dictionaries'): Promise<{ issues: Issue[]; provisional: boolean }> {
  if (mode === 'dictionaries') return { issues: await checkWithDictionaries(text, lang), provisional: false };
  try {
    const issues = await languageToolCheck(text, lang);
    languageToolAnswers = true;
    return { issues, provisional: false };
  } catch (error) {
    languageToolAnswers = false;
    if (!hasHunspellDictionary(lang)) throw error;
    return { issues: await checkWithDictionaries(text, lang), provisional: true };
  }
}

export async function runProofreading(view: EditorView, lang: string): Promise<void> {
  const mode = proofreadMode(lang);
  if (!mode) {
    showDecorations(view, proofLayer, []);
    useAssistant.setState({ proofCount: 0, proofError: null });
    return;
  }
  if (hasSpellingDictionaries(lang)) await loadDictionaries(lang, 'spelling');
  if (view.isDestroyed) return;
  let pending = pendingTexts(view, lang);
  if (pending.length === 0) {
    drawProofMarks(view, lang);
    return;
  }
  useAssistant.setState({ proofBusy: true });
  let fellBack = false;
  try {
    while (pending.length > 0) {
      const batch = takeBatch(pending);
      const keys = batch.map((text) => cacheKey(lang, text));
      keys.forEach((key) => beingChecked.add(key));
      try {
        const { issues, provisional } = await checkBatch(batch.join('\n\n'), lang, mode);
        fellBack ||= provisional;
        splitIssues(batch, issues).forEach((own, i) => proofCache.set(keys[i], { issues: own, provisional }));
      } finally {
        keys.forEach((key) => beingChecked.delete(key));
      }
      if (view.isDestroyed) return;
      drawProofMarks(view, lang);
      pending = pendingTexts(view, lang);
    }
    useAssistant.setState({ proofError: fellBack ? FALLBACK_NOTICE : null });
  } catch (error) {
    useAssistant.setState({ proofError: error instanceof Error ? error.message : String(error) });
  } finally {
    useAssistant.setState({ proofBusy: false });
  }
}

/** A timer that a newer call replaces, and that ends with the view. */
function restartable() {
  let timer: ReturnType<typeof setTimeout> | undefined;
  return {
    start(ms: number, run: () => void) {
      clearTimeout(timer);
      timer = setTimeout(run, ms);
    },
    stop: () => clearTimeout(timer),
  };
}

function settingsChanged(keys: (keyof AppSettings)[], onChange: () => void): () => void {
  return useAppSettings.subscribe((state, previous) => {
    if (keys.some((key) => state.settings[key] !== previous.settings[key])) onChange();
  });
}

function markAt<T>(key: PluginKey<DecorationSet>, state: EditorState, pos: number, field: string): { from: number; to: number; spec: T } | null {
  const found = key.getState(state)?.find(pos, pos, (spec) => field in spec) ?? [];
  const hit = found.find((d) => d.from <= pos && pos <= d.to);
  return hit ? { from: hit.from, to: hit.to, spec: hit.spec as T } : null;
}

function anchorOf(target: Element): { x: number; y: number } {
  const rect = target.getBoundingClientRect();
  return { x: rect.left, y: rect.bottom + 6 };
}

export const ProofreadExtension = Extension.create<{ getLang: () => string }>({
  name: 'proofread',
  addOptions: () => ({ getLang: () => 'it' }),
  addProseMirrorPlugins() {
    const getLang = () => this.options.getLang();
    const realtime = restartable();
    return [
      ...markPlugins(proofLayer, {
        view(view) {
          const pass = restartable();
          const run = () => void runProofreading(view, getLang());
          pass.start(PROOF_FIRST_PASS_MS, run);
          const stopSettings = settingsChanged(PROOF_SETTINGS, () => {
            clearProofreadingCache();
            pass.start(PROOF_AFTER_SETTINGS_MS, run);
          });
          const stopIgnored = useAssistant.subscribe((state, previous) => {
            if (state.ignored !== previous.ignored && !view.isDestroyed) drawProofMarks(view, getLang());
          });
          return {
            update(current, previousState) {
              if (!current.state.doc.eq(previousState.doc)) pass.start(PROOF_AFTER_EDIT_MS, run);
            },
            destroy() {
              pass.stop();
              realtime.stop();
              stopSettings();
              stopIgnored();
            },
          };
        },
        props: {
          handleTextInput(view, from, _to, text) {
            if (isSentenceEnd(text.slice(-1))) {
              const position = from + text.length;
              realtime.start(REALTIME_AFTER_SENTENCE_MS, () => void realtimeSuggestion(view, position, getLang()));
            }
            return false;
          },
          handleClick(view, pos, event) {
            const target = (event.target as Element | null)?.closest?.('.proof');
            const mark = target ? markAt<{ issue: Issue; word: string }>(proofreadPluginKey, view.state, pos, 'issue') : null;
            if (target && mark) {
              useAssistant.setState({ popover: { ...anchorOf(target), from: mark.from, to: mark.to, ...mark.spec } });
            } else if (assistantState().popover) {
              useAssistant.setState({ popover: null });
            }
            return false;
          },
        },
      }),
    ];
  },
});

type RepetitionSpec = Omit<RepetitionMark, 'from' | 'to'>;

const sameRepetition = (a: RepetitionSpec, b: RepetitionSpec) => a.kind === b.kind && a.key === b.key && a.surface === b.surface && a.count === b.count;

/**
 * Brings the view's repetition marks to these. Decorations that stand as they were are kept, so a
 * pass after an edit changes the set, and the view, only where marks changed.
 */
function showRepetitions(view: EditorView, marks: RepetitionMark[]): void {
  const current = marksOf(repetitionLayer, view.state);
  // The decorations come in document order, and so do the marks of each kind: one walk pairs them.
  // A word and a sentence may start together, two words or two sentences never.
  const pending = { word: marks.filter((mark) => mark.kind === 'word'), phrase: marks.filter((mark) => mark.kind === 'phrase') };
  const next = { word: 0, phrase: 0 };
  const added: Decoration[] = [];
  const gone: Decoration[] = [];
  const add = ({ from, to, ...repetition }: RepetitionMark) => added.push(Decoration.inline(from, to, { class: `repeat repeat-${repetition.kind}` }, repetition));
  for (const decoration of current.find()) {
    const spec = decoration.spec as RepetitionSpec;
    const list = pending[spec.kind];
    while (next[spec.kind] < list.length && list[next[spec.kind]].from < decoration.from) add(list[next[spec.kind]++]);
    const mark = list[next[spec.kind]] as RepetitionMark | undefined;
    if (mark && mark.from === decoration.from && mark.to === decoration.to && sameRepetition(spec, mark)) next[spec.kind] += 1;
    else gone.push(decoration);
  }
  for (const kind of ['word', 'phrase'] as const) pending[kind].slice(next[kind]).forEach(add);
  if (added.length === 0 && gone.length === 0) return;
  showMarks(view, repetitionLayer, current.remove(gone).add(view.state.doc, added));
}

/** The document's repetition marks through the view's own analyser: none while highlighting is off, none of an ignored key. */
function repetitionsToDraw(view: EditorView, lang: string, analyse: (maps: TextMap[], lang: string) => RepetitionMark[]): RepetitionMark[] {
  const ignored = new Set([...assistantState().repeatIgnored].filter((entry) => entry.startsWith(`${lang}|`)).map((entry) => entry.slice(lang.length + 1)));
  return getAppSettings().highlightRepetitions ? analyse(documentTextMaps(view.state.doc), lang).filter((mark) => !ignored.has(mark.key)) : [];
}

/** Draws these repetition marks, found over the view's present document. */
function drawRepetitions(view: EditorView, marks: RepetitionMark[]): void {
  if (view.isDestroyed) return;
  showRepetitions(view, marks);
  useAssistant.setState({ repeatCount: new Set(marks.map((mark) => mark.key)).size });
}

export const RepetitionExtension = Extension.create<{ getLang: () => string }>({
  name: 'repetition',
  addOptions: () => ({ getLang: () => 'it' }),
  addProseMirrorPlugins() {
    const getLang = () => this.options.getLang();
    return [
      ...markPlugins(repetitionLayer, {
        view(view) {
          const pass = restartable();
          const analyse = repetitionAnalyser();
          // The drawing is a task of its own, so that a keystroke waits for half a pass at most. An
          // edit in between restarts the timer, and with it the pass: marks are drawn only over the
          // document they were found in.
          const run = () => {
            const marks = repetitionsToDraw(view, getLang(), analyse);
            pass.start(0, () => drawRepetitions(view, marks));
          };
          pass.start(REPEAT_FIRST_MS, run);
          const stopSettings = settingsChanged(['highlightRepetitions'], () => pass.start(REPEAT_AFTER_SWITCH_MS, run));
          const stopIgnored = useAssistant.subscribe((state, previous) => {
            if (state.repeatIgnored !== previous.repeatIgnored) pass.start(REPEAT_AFTER_IGNORE_MS, run);
          });
          return {
            update(current, previousState) {
              if (!current.state.doc.eq(previousState.doc)) pass.start(REPEAT_AFTER_EDIT_MS, run);
            },
            destroy() {
              pass.stop();
              stopSettings();
              stopIgnored();
            },
          };
        },
        props: {
          handleClick(view, pos, event) {
            const target = (event.target as Element | null)?.closest?.('.repeat');
            const mark = target ? markAt<RepetitionSpec>(repetitionPluginKey, view.state, pos, 'surface') : null;
            if (target && mark) {
              const { kind, key, surface, count } = mark.spec;
              useAssistant.setState({ repeatPopover: { ...anchorOf(target), from: mark.from, to: mark.to, kind, key, surface, count } });
            } else if (assistantState().repeatPopover) {
              useAssistant.setState({ repeatPopover: null });
            }
            return false;
          },
        },
      }),
    ];
  },
});
