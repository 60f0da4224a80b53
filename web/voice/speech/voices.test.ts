import { afterEach, describe, expect, it, vi } from 'vitest';
import { useTestSettings } from '../../language/testing/settings';
import { chooseVoice, guessVoiceGender, openaiVoice, pickSystemVoice, rankVoices, speechPitch, speechRate, systemVoices, voiceEntries, VOICE_LIST_WAIT_MS } from './voices';

type FakeVoice = Pick<SpeechSynthesisVoice, 'name' | 'lang' | 'voiceURI' | 'localService' | 'default'>;
const voice = (name: string, lang: string, voiceURI = '', localService = false): FakeVoice => ({ name, lang, voiceURI, localService, default: false });

/** A web view's speech synthesis whose list is `later` once its change event fires (or never fires). */
function installSynthesis(now: FakeVoice[], later: FakeVoice[] = now, firesChange = true) {
  let list = now;
  const listeners = new Set<() => void>();
  vi.stubGlobal('speechSynthesis', {
    getVoices: () => list,
    addEventListener: (_: string, listener: () => void) => listeners.add(listener),
    removeEventListener: (_: string, listener: () => void) => listeners.delete(listener),
  });
  return {
    load: () => {
      list = later;
      if (firesChange) listeners.forEach((listener) => listener());
    },
  };
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('guessVoiceGender', () => {
  it.each([
    ['Microsoft Elsa Online (Natural) - Italian (Italy)', 'female'],
    ['Google italiano donna', 'female'],
    ['espeak-ng it+f3', 'female'],
    ['Luca', 'male'],
    ['Microsoft Diego - Italian', 'male'],
    ['it+m2', 'male'],
    ['Deutsch Mann', 'male'],
    ['Mónica', 'female'],
    // "woman" holds "man", and "Romano" holds "man" too: only whole words count.
    ['English woman', 'female'],
    ['Romano', null],
    ['Microsoft', null],
    ['kal', null],
    ['slt', null],
    ['Apple Alex', 'male'],
  ])('%s → %s', (name, gender) => {
    expect(guessVoiceGender(name)).toBe(gender);
  });
});

describe('system voice entries', () => {
  it('keys voices by a unique URI, else by name', () => {
    const entries = voiceEntries([voice('kal', 'en-US'), voice('slt', 'en-US'), voice('A', 'it-IT', 'uri:a', true), voice('B', 'it-IT', 'dup'), voice('C', 'it-IT', 'dup')] as SpeechSynthesisVoice[]);
    expect(entries.map((e) => e.key)).toEqual(['kal', 'slt', 'uri:a', 'B', 'C']);
  });

  it.each([
    ['none reports local: all are local', [false, false], [true, true]],
    ['one reports local: the others are online', [true, false], [true, false]],
  ])('%s', (_, reported, local) => {
    const entries = voiceEntries(reported.map((l, i) => voice(`v${i}`, 'it-IT', '', l)) as SpeechSynthesisVoice[]);
    expect(entries.map((e) => e.local)).toEqual(local);
  });

  it('ranks premium voices first, voices without gender after, novelties last, then by name', () => {
    const entries = voiceEntries([
      voice('Zarvox', 'it-IT'), voice('kal', 'it-IT'), voice('Luca', 'it-IT'), voice('Alice', 'it-IT'),
      voice('Microsoft Elsa Online (Natural) - Italian (Italy)', 'it-IT'), voice('Anna', 'de-DE'),
    ] as SpeechSynthesisVoice[]);
    expect(rankVoices(entries, 'it').map((e) => e.name)).toEqual([
      'Microsoft Elsa Online (Natural) - Italian (Italy)', 'Alice', 'Luca', 'kal', 'Zarvox',
    ]);
  });

  it.each([
    ['zh-Hant', ['Mei-Jia', 'Ting-Ting']],
    ['zh-TW', ['Mei-Jia', 'Ting-Ting']],
    ['zh-CN', ['Ting-Ting', 'Mei-Jia']],
  ])('Chinese %s puts the matching script first', (wanted, order) => {
    const entries = voiceEntries([voice('Ting-Ting', 'zh-CN'), voice('Mei-Jia', 'zh-TW')] as SpeechSynthesisVoice[]);
    expect(rankVoices(entries, wanted).map((e) => e.name)).toEqual(order);
  });

  it('reads a list that never fires its change event after the wait', async () => {
    vi.useFakeTimers();
    const synthesis = installSynthesis([], [voice('Luca', 'it-IT')], false);
    const listed = systemVoices('it-IT');
    synthesis.load();
    await vi.advanceTimersByTimeAsync(VOICE_LIST_WAIT_MS);
    expect((await listed).map((e) => e.name)).toEqual(['Luca']);
  });

  it('reads the list at once when its change event fires', async () => {
    const synthesis = installSynthesis([], [voice('Alice', 'it-IT'), voice('kal', 'en-US')]);
    const listed = systemVoices('it');
    synthesis.load();
    expect((await listed).map((e) => e.name)).toEqual(['Alice']);
  });
});

describe('the voice chosen', () => {
  const ranked = voiceEntries([voice('Alice', 'it-IT', 'uri:alice'), voice('Luca', 'it-IT', 'uri:luca'), voice('kal', 'it-IT')] as SpeechSynthesisVoice[]);

  it.each([
    ['the stored URI', 'uri:luca', 'female', 'Luca'],
    ['a stored name', 'kal', 'female', 'kal'],
    ['an unknown stored voice: the chosen gender', 'uri:gone', 'male', 'Luca'],
    ['nothing stored: the chosen gender', undefined, 'female', 'Alice'],
  ] as const)('%s', (_, stored, gender, name) => {
    expect(chooseVoice(ranked, stored, gender)?.name).toBe(name);
  });

  it('falls back to the first voice when none has the gender, and to none without voices', () => {
    expect(chooseVoice(ranked.slice(2), undefined, 'male')?.name).toBe('kal');
    expect(chooseVoice([], undefined, 'female')).toBeNull();
  });

  it('finds no system voice for Italian among English voices only', async () => {
    installSynthesis([voice('kal', 'en-US'), voice('slt', 'en-US')]);
    useTestSettings({ ttsVoices: { it: 'kal' } });
    expect(await pickSystemVoice('it')).toBeNull();
    expect((await pickSystemVoice('en-GB'))?.name).toBe('kal');
  });
});

describe('settings out of range', () => {
  it.each([
    [{ ttsRate: 5, ttsPitch: 0 }, 1.8, 0.6],
    [{ ttsRate: Number.NaN, ttsPitch: 1.2 }, 1, 1.2],
  ])('%o → rate %d, pitch %d', (patch, rate, pitch) => {
    useTestSettings(patch);
    expect([speechRate(), speechPitch()]).toEqual([rate, pitch]);
  });

  it.each([
    [{ ttsOpenaiVoice: 'coral' }, 'coral'],
    [{ ttsOpenaiVoice: 'nobody', ttsGender: 'male' }, 'onyx'],
    [{ ttsOpenaiVoice: 'nobody', ttsGender: 'other' }, 'nova'],
  ])('OpenAI voice of %o is %s', (patch, id) => {
    useTestSettings(patch);
    expect(openaiVoice()).toBe(id);
  });
});
