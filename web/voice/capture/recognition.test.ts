import { afterEach, describe, expect, it, vi } from 'vitest';
import { useTestSettings } from '../../language/testing/settings';
import { dictationEngine, hasSystemRecognizer, recognitionLocale, systemRecognizer } from './recognition';

afterEach(() => vi.unstubAllGlobals());

// A recogniser class standing in for the page's; each instance is kept so tests can drive it.
function fakeRecognizers() {
  const made: FakeRecognizer[] = [];
  class FakeRecognizer {
    lang = '';
    continuous = false;
    interimResults = false;
    onresult: ((event: unknown) => void) | null = null;
    onerror: ((event: { error: string }) => void) | null = null;
    onend: (() => void) | null = null;
    started = 0;
    stopped = 0;
    constructor() {
      made.push(this);
    }
    start() { this.started++; }
    stop() { this.stopped++; }
    results(resultIndex: number, ...results: [string, boolean][]) {
      this.onresult!({ resultIndex, results: results.map(([transcript, isFinal]) => ({ isFinal, 0: { transcript } })) });
    }
  }
  vi.stubGlobal('webkitSpeechRecognition', FakeRecognizer);
  return made;
}

describe('dictationEngine', () => {
  it.each([
    [{}, null],
    [{ groqKey: 'g' }, 'groq'],
    [{ openaiAudioKey: 'o' }, 'openai'],
    [{ groqKey: 'g', openaiAudioKey: 'o' }, 'groq'],
    [{ sttEngine: 'openai', groqKey: 'g' }, null],
    [{ sttEngine: 'openai', groqKey: 'g', openaiAudioKey: 'o' }, 'openai'],
    [{ sttEngine: 'groq', openaiAudioKey: 'o' }, null],
    [{ sttEngine: 'system', groqKey: 'g' }, null],
    [{ sttEngine: 'whisper-local', openaiAudioKey: 'o' }, 'openai'],
  ])('%o gives %s', (settings, engine) => {
    useTestSettings(settings);
    expect(dictationEngine()).toBe(engine);
  });

  it('takes the system recogniser when the page has one and no key is set', () => {
    fakeRecognizers();
    useTestSettings({});
    expect([hasSystemRecognizer(), dictationEngine()]).toEqual([true, 'system']);
  });
});

describe('recognitionLocale', () => {
  it.each([
    ['it', 'en-US', 'it-IT'],
    ['en', 'en-GB', 'en-GB'],
    ['pt-BR', 'en-US', 'pt-BR'],
    ['zh-Hant', 'en-US', 'zh-TW'],
    ['zh-Hant', 'zh-HK', 'zh-HK'],
    ['zh-Hans', 'it-IT', 'zh-CN'],
    ['zh', 'en-US', 'zh-CN'],
    ['nb', 'en-US', 'nb-NO'],
    ['eo', 'en-US', 'eo'],
  ])('%s in a page speaking %s is %s', (language, page, locale) => {
    vi.stubGlobal('navigator', { language: page });
    expect(recognitionLocale(language)).toBe(locale);
  });
});

describe('systemRecognizer', () => {
  it('without a recogniser reports it once, ends, and answers a stop that does nothing', () => {
    const onError = vi.fn();
    const onEnd = vi.fn();
    const { stop } = systemRecognizer('it', vi.fn(), onError, onEnd);
    stop();
    expect(onError).toHaveBeenCalledWith('Il riconoscimento della voce del sistema non è disponibile qui: collega Groq (gratuito) in Impostazioni → Voce');
    expect(onEnd).toHaveBeenCalledTimes(1);
  });

  it('passes final texts and the joined interim ones, and starts again after a natural end', () => {
    vi.stubGlobal('navigator', { language: 'en-US' });
    const made = fakeRecognizers();
    const texts: [string, boolean][] = [];
    const onEnd = vi.fn();
    const { stop } = systemRecognizer('it', (text, isFinal) => texts.push([text, isFinal]), vi.fn(), onEnd);
    expect(made[0]).toMatchObject({ lang: 'it-IT', continuous: true, interimResults: true, started: 1 });
    made[0].results(1, ['vecchio', true], ['la tesi', true], [' studia', false], [' le città', false]);
    made[0].results(0, ['', false]);
    expect(texts).toEqual([['la tesi', true], [' studia le città', false]]);
    made[0].onend!();
    expect(made).toHaveLength(2);
    stop();
    expect(made[1].stopped).toBe(1);
    made[1].onend!();
    expect(onEnd).toHaveBeenCalledTimes(1);
    expect(made).toHaveLength(2);
  });

  it.each([
    ['no-speech', null],
    ['aborted', null],
    ['not-allowed', /^Accesso al microfono o al riconoscimento vocale negato/],
    ['network', /richiede una connessione/],
    ['language-not-supported', /non conosce questa lingua/],
    ['audio-capture', /^audio-capture$/],
  ])('the error %s', (code, message) => {
    const made = fakeRecognizers();
    const onError = vi.fn();
    systemRecognizer('it', vi.fn(), onError, vi.fn());
    made[0].onerror!({ error: code });
    made[0].onend!();
    if (message === null) {
      expect(onError).not.toHaveBeenCalled();
      expect(made).toHaveLength(2);
    } else {
      expect(onError.mock.calls[0][0]).toMatch(message);
      expect(made).toHaveLength(1);
    }
  });
});
