// @vitest-environment jsdom
import { Editor, type JSONContent } from '@tiptap/core';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { schemaExtensions } from '../../../editor/schema';
import { updateAppSettings, type AppSettings } from '../../../document/settings';
import { languageToolAnswer } from '../../../tests/browser/languageToolFake.mjs';
import { useTestSettings } from '../../testing/settings';
import { LANGUAGETOOL_SPACING_MS } from '../languageTool';
import { repetitionMarks } from '../repetitions';
import { dictionaryShell, SMALL_ITALIAN, testDictionary } from '../testing/dictionaries';
import {
  clearProofreadingCache, PROOF_AFTER_EDIT_MS, PROOF_AFTER_SETTINGS_MS, PROOF_FIRST_PASS_MS, ProofreadExtension, proofreadPluginKey, REPEAT_AFTER_EDIT_MS,
  REPEAT_AFTER_IGNORE_MS, REPEAT_AFTER_SWITCH_MS, REPEAT_FIRST_MS, RepetitionExtension, repetitionPluginKey, runProofreading,
} from './proofread';
import { documentTextMaps } from './textMap';
import { ignoreIssue, ignoreRepetition, INITIAL_ASSISTANT_STATE, useAssistant } from './useAssistant';

const editors: Editor[] = [];
let sent: string[] = [];
/** What the fake server does with the next requests: answer, or fail with a status. */
let serverDown = false;
let clock = Date.now();

function startShell(patch: Partial<AppSettings> = {}, withDictionary = false) {
  const dictionaries = dictionaryShell(withDictionary ? [testDictionary('proof-it', 'it', SMALL_ITALIAN)] : []);
  installJsdomShell((name, args) => {
    if (name !== 'http_request') return dictionaries.dictRead(name, args);
    const form = new URLSearchParams(String(args.body));
    sent.push(form.get('text') ?? '');
    if (serverDown) return { status: 503, body: 'down', location: null };
    return { status: 200, body: JSON.stringify(languageToolAnswer(form.get('text') ?? '', form.get('language') ?? 'it')), location: null };
  });
  useTestSettings({ ltServer: 'http://127.0.0.1:9', ...dictionaries.settings, ...patch });
}

/** The shell's bridge on jsdom's own window, which the editor's view needs whole. */
function installJsdomShell(handler: (name: string, args: Record<string, unknown>) => unknown) {
  window.__SCRIPTOR__ = { invoke: async (name: string, args: Record<string, unknown> = {}) => handler(name, args), listen: async () => () => undefined } as typeof window.__SCRIPTOR__;
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date', 'setTimeout', 'clearTimeout'] });
  vi.setSystemTime((clock += 100 * LANGUAGETOOL_SPACING_MS));
  sent = [];
  serverDown = false;
  clearProofreadingCache();
  useAssistant.setState(INITIAL_ASSISTANT_STATE);
});
afterEach(() => {
  editors.splice(0).forEach((editor) => editor.destroy());
  vi.useRealTimers();
  delete window.__SCRIPTOR__;
});

const text = (value: string): JSONContent => ({ type: 'text', text: value });
const para = (...content: (string | JSONContent)[]): JSONContent => ({
  type: 'paragraph',
  content: content.map((part) => (typeof part === 'string' ? text(part) : part)),
});
const footnote: JSONContent = { type: 'footnote', attrs: { text: 'nota' } };

function makeEditor(...paragraphs: JSONContent[]): Editor {
  const editor = new Editor({
    extensions: [...schemaExtensions, ProofreadExtension.configure({ getLang: () => 'it' })],
    content: { type: 'doc', content: paragraphs },
  });
  editors.push(editor);
  return editor;
}

/** The marked texts, in document order. */
function marked(editor: Editor): string[] {
  return (proofreadPluginKey.getState(editor.state)?.find() ?? []).map((d) => editor.state.doc.textBetween(d.from, d.to));
}

/** Lets every timer and request run out: the extension's own pass after the view appears among them. */
const settle = () => vi.advanceTimersByTimeAsync(20 * LANGUAGETOOL_SPACING_MS);

async function pass(editor: Editor) {
  const running = runProofreading(editor.view, 'it');
  await settle();
  await running;
}

describe('a proofreading pass', () => {
  it('sends batches under 6,000 characters and marks each paragraph at its own offsets', async () => {
    startShell();
    const long = (n: number) => `${'casa '.repeat(n)}un erore.`;
    const editor = makeEditor(para(long(1000)), para(long(1100)), para('Poi più migliore.'), para('x'));
    await settle();
    expect(sent.map((batch) => batch.length)).toEqual([long(1000).length, long(1100).length + 2 + 'Poi più migliore.'.length]);
    expect(sent[1].split('\n\n')).toEqual([long(1100), 'Poi più migliore.']);
    expect(marked(editor)).toEqual(['erore', 'erore', 'più migliore']);
    expect(useAssistant.getState()).toMatchObject({ proofCount: 3, proofBusy: false, proofError: null });
  });

  it('checks a paragraph once while its text is unchanged, across editors', async () => {
    startShell();
    makeEditor(para('Un erore.'));
    await settle();
    const other = makeEditor(para('Un erore.'), para('Un erore.'));
    await settle();
    expect(sent).toEqual(['Un erore.']);
    expect(marked(other)).toEqual(['erore', 'erore']);
  });

  it('neither draws nor counts an issue whose span crosses a footnote', async () => {
    startShell();
    const editor = makeEditor(para('Era molto', footnote, 'molto bello e molto molto bello.'));
    await settle();
    // The server reads the note as a space, so it finds "molto molto" twice.
    expect(marked(editor)).toEqual(['molto molto']);
    expect(proofreadPluginKey.getState(editor.state)!.find()[0].from).toBeGreaterThan(15);
    expect(useAssistant.getState().proofCount).toBe(1);
  });

  it('falls back to the Hunspell dictionaries when LanguageTool is down, and says so', async () => {
    startShell({}, true);
    serverDown = true;
    const editor = makeEditor(para('Un erore qui.'));
    await settle();
    expect(marked(editor)).toEqual(['erore']);
    expect(useAssistant.getState().proofError).toBe('LanguageTool non raggiungibile: controllo con i dizionari personalizzati.');
  });

  it('without a dictionary ends the pass with the error and tries the batch again next time', async () => {
    startShell();
    serverDown = true;
    const editor = makeEditor(para('Un erore qui.'));
    await settle();
    expect(useAssistant.getState()).toMatchObject({ proofError: 'LanguageTool 503', proofBusy: false, proofCount: 0 });
    serverDown = false;
    await pass(editor);
    expect(sent).toEqual(['Un erore qui.', 'Un erore qui.']);
    expect(marked(editor)).toEqual(['erore']);
    expect(useAssistant.getState().proofError).toBeNull();
  });

  it('sends the paragraphs the dictionaries checked again once LanguageTool answers', async () => {
    startShell({}, true);
    serverDown = true;
    const editor = makeEditor(para('Una casa più migliore.'));
    await settle();
    expect(marked(editor)).toEqual([]);
    serverDown = false;
    editor.commands.insertContentAt(editor.state.doc.content.size, para('Un erore.'));
    await pass(editor);
    expect(sent).toEqual(['Una casa più migliore.', 'Un erore.', 'Una casa più migliore.']);
    expect(marked(editor)).toEqual(['più migliore', 'erore']);
    expect(useAssistant.getState().proofError).toBeNull();
  });

  it('hides every issue of an ignored rule on the same word, and only those', async () => {
    startShell();
    const editor = makeEditor(para('Un erore, un altro erore.'), para('Più migliore.'));
    await settle();
    const [first] = proofreadPluginKey.getState(editor.state)!.find();
    ignoreIssue((first.spec as { issue: { ruleId: string } }).issue.ruleId, 'erore');
    expect(marked(editor)).toEqual(['Più migliore']);
    expect(useAssistant.getState().proofCount).toBe(1);
  });

  it.each([['off'], ['native']] as const)('removes every mark in mode %s', async (spellcheck) => {
    startShell();
    const editor = makeEditor(para('Un erore.'));
    await settle();
    useTestSettings({ ...useTestSettingsKeep(), spellcheck });
    await pass(editor);
    expect(marked(editor)).toEqual([]);
    expect(useAssistant.getState()).toMatchObject({ proofCount: 0, proofError: null });
  });
});

function useTestSettingsKeep(): Partial<AppSettings> {
  return { ltServer: 'http://127.0.0.1:9' };
}

describe('the timing of the passes', () => {
  it('runs 900 ms after the view appears, 1,500 ms after the last edit and 200 ms after a setting changes', async () => {
    startShell();
    const editor = makeEditor(para('Un erore.'));
    await vi.advanceTimersByTimeAsync(PROOF_FIRST_PASS_MS - 1);
    expect(sent).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(sent).toHaveLength(1);

    vi.setSystemTime((clock += 100 * LANGUAGETOOL_SPACING_MS));
    editor.commands.insertContentAt(editor.state.doc.content.size, para('Secondo erore.'));
    await vi.advanceTimersByTimeAsync(PROOF_AFTER_EDIT_MS / 2);
    editor.commands.insertContentAt(editor.state.doc.content.size, para('Terzo erore.'));
    await vi.advanceTimersByTimeAsync(PROOF_AFTER_EDIT_MS - 1);
    expect(sent).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(sent).toEqual(['Un erore.', 'Secondo erore.\n\nTerzo erore.']);

    vi.setSystemTime((clock += 100 * LANGUAGETOOL_SPACING_MS));
    void updateAppSettings({ personalWords: ['erore'] });
    await vi.advanceTimersByTimeAsync(PROOF_AFTER_SETTINGS_MS - 1);
    expect(sent).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(1);
    await vi.advanceTimersByTimeAsync(0);
    expect(sent).toHaveLength(3);
    expect(marked(editor)).toEqual([]);
  });

  it('stops its timers when the view goes', async () => {
    startShell();
    makeEditor(para('Un erore.')).destroy();
    await vi.advanceTimersByTimeAsync(10 * PROOF_FIRST_PASS_MS);
    expect(sent).toHaveLength(0);
  });
});

describe('the repetition marks', () => {
  function repetitionEditor(...paragraphs: JSONContent[]): Editor {
    const editor = new Editor({
      extensions: [...schemaExtensions, RepetitionExtension.configure({ getLang: () => 'it' })],
      content: { type: 'doc', content: paragraphs },
    });
    editors.push(editor);
    return editor;
  }
  const repeated = (editor: Editor) => (repetitionPluginKey.getState(editor.state)?.find() ?? []).map((d) => editor.state.doc.textBetween(d.from, d.to));
  const step = async (ms: number) => vi.advanceTimersByTimeAsync(ms);
  // The marks a pass finds are drawn in a task of its own, right after it.
  const drawingTask = () => step(1);

  it('draws 1,200 ms after the view appears and 1,800 ms after the last edit, and follows edits meanwhile', async () => {
    useTestSettings({});
    const editor = repetitionEditor(para('Il metodo è chiaro: il metodo funziona.'));
    await step(REPEAT_FIRST_MS - 1);
    expect(repeated(editor)).toEqual([]);
    await step(1);
    await drawingTask();
    expect(repeated(editor)).toEqual(['metodo', 'metodo']);
    expect(useAssistant.getState().repeatCount).toBe(1);

    editor.commands.insertContentAt(1, 'Ora ');
    expect(repeated(editor)).toEqual(['metodo', 'metodo']);
    editor.commands.insertContentAt(editor.state.doc.content.size - 1, ' Analisi e analisi.');
    await step(REPEAT_AFTER_EDIT_MS - 1);
    expect(repeated(editor)).toEqual(['metodo', 'metodo']);
    await step(1);
    await drawingTask();
    expect(repeated(editor)).toEqual(['metodo', 'metodo', 'Analisi', 'analisi']);
    expect(useAssistant.getState().repeatCount).toBe(2);
  });

  it('draws nothing found before an edit that comes between the analysis and the drawing', async () => {
    useTestSettings({});
    const editor = repetitionEditor(para('Il metodo è chiaro: il metodo funziona.'));
    await step(REPEAT_FIRST_MS);
    editor.commands.insertContentAt(1, 'Ora ');
    await drawingTask();
    expect(repeated(editor)).toEqual([]);
    await step(REPEAT_AFTER_EDIT_MS);
    await drawingTask();
    expect(repeated(editor)).toEqual(['metodo', 'metodo']);
  });

  it('keeps the marks of a whole analysis through edits that move, add, recount and remove them', async () => {
    useTestSettings({});
    const editor = repetitionEditor(
      para('Il metodo è chiaro: il metodo funziona.'),
      para('La ricerca misura il tempo di risposta degli studenti universitari.'),
      para('Analisi e analisi.'),
    );
    const drawn = () =>
      (repetitionPluginKey.getState(editor.state)?.find() ?? []).map((d) => ({ from: d.from, to: d.to, ...d.spec })).sort((a, b) => a.from - b.from || a.to - b.to);
    const whole = () => repetitionMarks(documentTextMaps(editor.state.doc), 'it').sort((a, b) => a.from - b.from || a.to - b.to);
    await step(REPEAT_FIRST_MS);
    await drawingTask();
    const paragraphEnd = (index: number) => {
      let end = 0;
      editor.state.doc.forEach((node, offset, i) => (i === index ? (end = offset + node.nodeSize - 1) : undefined));
      return end;
    };
    const edits: [string, () => void][] = [
      ['text typed before every mark', () => editor.commands.insertContentAt(1, 'Ora ')],
      ['a third "analisi" (every count of it changes)', () => editor.commands.insertContentAt(paragraphEnd(2), ' Ancora analisi.')],
      ['a near-duplicate sentence', () => editor.commands.insertContentAt(paragraphEnd(1), ' La ricerca misura il tempo di risposta degli studenti liceali.')],
      ['a repeated word deleted', () => editor.commands.deleteRange({ from: 5, to: 12 })],
    ];
    for (const [edit, apply] of edits) {
      apply();
      await step(REPEAT_AFTER_EDIT_MS);
      await drawingTask();
      expect(drawn(), edit).toEqual(whole());
    }
    expect(drawn().map((mark) => mark.kind)).toContain('phrase');
  });

  it('clears within 150 ms of switching the highlighting off, and 100 ms after a key is no longer highlighted', async () => {
    useTestSettings({});
    const editor = repetitionEditor(para('Il metodo è chiaro: il metodo funziona. Analisi e analisi.'));
    await step(REPEAT_FIRST_MS);
    await drawingTask();
    ignoreRepetition('it', 'metodo');
    await step(REPEAT_AFTER_IGNORE_MS - 1);
    expect(repeated(editor)).toHaveLength(4);
    await step(1);
    await drawingTask();
    expect(repeated(editor)).toEqual(['Analisi', 'analisi']);

    void updateAppSettings({ highlightRepetitions: false });
    await step(REPEAT_AFTER_SWITCH_MS - 1);
    expect(repeated(editor)).toHaveLength(2);
    await step(1);
    await drawingTask();
    expect(repeated(editor)).toEqual([]);
    expect(useAssistant.getState().repeatCount).toBe(0);
  });
});
