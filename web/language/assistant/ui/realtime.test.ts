// @vitest-environment jsdom
import { Editor } from '@tiptap/core';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { schemaExtensions } from '../../../editor/schema';
import { useTestSettings } from '../../testing/settings';
import { ProofreadExtension, REALTIME_AFTER_SENTENCE_MS } from '../../proofing/ui/proofread';
import { INITIAL_ASSISTANT_STATE, useAssistant } from '../../proofing/ui/useAssistant';
import { REALTIME_SPACING_MS } from './realtime';

let checked: string[] = [];
let clock = Date.now();
const editors: Editor[] = [];

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date', 'setTimeout', 'clearTimeout'] });
  vi.setSystemTime((clock += 10 * REALTIME_SPACING_MS));
  checked = [];
  useAssistant.setState(INITIAL_ASSISTANT_STATE);
  window.__SCRIPTOR__ = {
    invoke: async (name: string, args: Record<string, unknown> = {}) => {
      if (name !== 'http_request') return null;
      const { messages } = JSON.parse(String(args.body)) as { messages: { content: string }[] };
      const sentence = /Sentence just written: «(.*)»/.exec(messages[1].content)?.[1] ?? '';
      checked.push(sentence);
      const answer = sentence.includes('bene') ? { ok: true } : { ok: false, suggestion: `${sentence} (rivista)`, why: 'Più chiara.' };
      return { status: 200, body: JSON.stringify({ choices: [{ message: { content: JSON.stringify(answer) } }] }), location: null };
    },
    listen: async () => () => undefined,
  } as typeof window.__SCRIPTOR__;
  // A local service without a key, and no LanguageTool traffic to get in the way.
  useTestSettings({ openaiBaseUrl: 'http://127.0.0.1:9/v1', openaiModel: 'locale', spellcheck: 'off' });
});
afterEach(() => {
  editors.splice(0).forEach((editor) => editor.destroy());
  vi.useRealTimers();
  delete window.__SCRIPTOR__;
});

function makeEditor(): Editor {
  const editor = new Editor({ extensions: [...schemaExtensions, ProofreadExtension.configure({ getLang: () => 'it' })], content: '<p></p>' });
  editors.push(editor);
  return editor;
}

/** Types text the way the keyboard does: each character through the view's text input handlers. */
function type(editor: Editor, text: string) {
  const { view } = editor;
  for (const character of text) {
    const { from, to } = view.state.selection;
    const deflt = () => view.state.tr.insertText(character, from, to);
    if (!view.someProp('handleTextInput', (handler) => handler(view, from, to, character, deflt))) view.dispatch(deflt());
  }
}

const SIX = 'Questa frase ha proprio sei parole.';

describe('real-time suggestions', () => {
  it('reads a finished sentence of six words 2,200 ms after its end and adds a card with its range', async () => {
    const editor = makeEditor();
    type(editor, SIX);
    await vi.advanceTimersByTimeAsync(REALTIME_AFTER_SENTENCE_MS - 1);
    expect(checked).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(checked).toEqual([SIX]);
    const [card] = useAssistant.getState().cards;
    expect(card).toMatchObject({ sentence: SIX, suggestion: `${SIX} (rivista)`, why: 'Più chiara.' });
    expect(editor.state.doc.textBetween(card.from, card.to)).toBe(SIX);
  });

  it.each([
    ['a sentence of five words', 'Solo cinque parole qui dentro.', []],
    ['a sentence the AI finds good', 'Questa frase va bene così com’è.', ['Questa frase va bene così com’è.']],
  ])('adds no card for %s', async (_name, sentence, sent) => {
    type(makeEditor(), sentence);
    await vi.advanceTimersByTimeAsync(REALTIME_AFTER_SENTENCE_MS);
    expect(checked).toEqual(sent);
    expect(useAssistant.getState().cards).toEqual([]);
  });

  it('checks only the first of two sentences finished 5 s apart, and each sentence once', async () => {
    const first = 'Il primo periodo conta sei parole piene.';
    const editor = makeEditor();
    type(editor, first);
    await vi.advanceTimersByTimeAsync(5000);
    type(editor, ' Il secondo periodo arriva cinque secondi dopo.');
    await vi.advanceTimersByTimeAsync(REALTIME_AFTER_SENTENCE_MS);
    expect(checked).toEqual([first]);

    await vi.advanceTimersByTimeAsync(REALTIME_SPACING_MS);
    type(editor, ` ${first}`);
    await vi.advanceTimersByTimeAsync(REALTIME_AFTER_SENTENCE_MS);
    expect(checked).toEqual([first]);
  });

  it('lets a newer sentence end replace the pending one', async () => {
    const editor = makeEditor();
    type(editor, 'Una prima frase con sei parole.');
    await vi.advanceTimersByTimeAsync(1000);
    type(editor, ' Una seconda frase di sei parole.');
    await vi.advanceTimersByTimeAsync(REALTIME_AFTER_SENTENCE_MS);
    expect(checked).toEqual(['Una seconda frase di sei parole.']);
  });

  it.each([
    ['switched off', { realtimeSuggestions: false }],
    ['without an AI', { openaiModel: '' }],
    ['with the assistant’s AI off', { assistantAi: 'off' as const }],
  ])('sends nothing %s', async (_name, patch) => {
    useTestSettings({ openaiBaseUrl: 'http://127.0.0.1:9/v1', openaiModel: 'locale', spellcheck: 'off', ...patch });
    type(makeEditor(), 'Ancora una frase con sei parole.');
    await vi.advanceTimersByTimeAsync(REALTIME_AFTER_SENTENCE_MS);
    expect(checked).toEqual([]);
  });
});
