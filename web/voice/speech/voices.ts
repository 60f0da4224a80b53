// The voices that read aloud: the system's own (offline, their gender guessed from the name) and
// OpenAI's. A system voice is stored under its key: the URI when the list tells voices apart by
// it, else the name (some web views give every voice the same empty URI).
import { getAppSettings } from '../../document/settings';
import { primaryLanguage } from '../transcription/types';

export type VoiceGender = 'female' | 'male';

export interface SystemVoice {
  /** What `ttsVoices` stores for it. */
  key: string;
  uri: string;
  name: string;
  lang: string;
  gender: VoiceGender | null;
  /** Works offline. */
  local: boolean;
}

export const OPENAI_VOICES: readonly { id: string; gender: VoiceGender | null }[] = [
  { id: 'nova', gender: 'female' },
  { id: 'shimmer', gender: 'female' },
  { id: 'coral', gender: 'female' },
  { id: 'sage', gender: 'female' },
  { id: 'onyx', gender: 'male' },
  { id: 'echo', gender: 'male' },
  { id: 'ash', gender: 'male' },
  { id: 'fable', gender: 'male' },
  { id: 'alloy', gender: null },
];

export const FEMALE_VOICE_NAMES: ReadonlySet<string> = new Set(
  ('alice federica paola emma elsa isabella giorgia gianna chiara silvia samantha karen moira tessa fiona victoria allison ava '
    + 'susan zoe kate serena veena nicky shelley sandy flo grandma zira hazel heera linda catherine natasha clara aria jenny '
    + 'michelle sonia libby maisie emily anna helena petra marlene katja hedda vicki monica mónica paulina marisol laura sabina '
    + 'esperanza elvira lucia dalia amelie amélie audrey aurelie aurélie marie julie hortense chantal denise sylvie luciana joana '
    + 'fernanda francisca maria raquel heloisa tingting sinji meijia huihui yaoyao hanhan xiaoxiao xiaoyi lili kyoko ayumi haruka '
    + 'sayaka nanami milena irina katya ekaterina svetlana dariya hoda zariyah laila salma mariam yuna sora heami sunhi carmit '
    + 'ioana sara nora klara alva ellen lekha kanya damayanti zuzana mariska iveta melina').split(' '),
);

export const MALE_VOICE_NAMES: ReadonlySet<string> = new Set(
  ('luca cosimo diego giuseppe benigno alex daniel fred tom aaron arthur rishi oliver gordon lee ralph albert bruce junior reed '
    + 'rocko eddy david mark george james ravi richard sean guy ryan thomas brian markus stefan conrad viktor anders martin '
    + 'yannick klaus jorge juan carlos pablo raul raúl alvaro álvaro enrique jose josé nicolas paul claude henri remy rémy felipe '
    + 'luciano antonio duarte kangkang yunxi yunyang limu yunjian otoya hattori ichiro keita yuri pavel dmitry maxim maged majed '
    + 'naayf hamed shakir tarik minsu injoon xander magnus gunnar').split(' '),
);

/** The voice test sentence of each language; English for any other. */
export const VOICE_SAMPLES: Readonly<Record<string, string>> = {
  it: 'Buongiorno. Questa è la voce che leggerà la tua tesi.',
  en: 'Hello. This is the voice that will read your thesis.',
  de: 'Guten Tag. Diese Stimme liest deine Abschlussarbeit vor.',
  es: 'Hola. Esta es la voz que leerá tu tesis.',
  fr: 'Bonjour. Voici la voix qui lira votre mémoire.',
  pt: 'Olá. Esta é a voz que vai ler a sua tese.',
  zh: '你好。这是将为你朗读论文的声音。',
  ja: 'こんにちは。この声があなたの論文を読み上げます。',
  ru: 'Здравствуйте. Этим голосом будет прочитана ваша диссертация.',
  ar: 'مرحباً. هذا هو الصوت الذي سيقرأ أطروحتك.',
};

export function voiceSample(language: string): string {
  return VOICE_SAMPLES[primaryLanguage(language)] ?? VOICE_SAMPLES.en;
}

// \b does not know accented letters: a "word" here is bounded by anything that is not a letter.
const wholeWord = (words: string) => new RegExp(`(?<!\\p{L})(?:${words})(?!\\p{L})`, 'u');
const FEMALE_WORD = wholeWord('female|woman|frau|donna');
const MALE_WORD = wholeWord('male|man|mann|uomo');
const VENDOR_PREFIX = /^(?:microsoft|google|apple)\s+/;

export function guessVoiceGender(name: string): VoiceGender | null {
  const lower = name.toLowerCase();
  if (FEMALE_WORD.test(lower) || /\+f\d/.test(lower)) return 'female';
  if (MALE_WORD.test(lower) || /\+m\d/.test(lower)) return 'male';
  for (const part of lower.replace(VENDOR_PREFIX, '').split(/[\s\-–(),]+/)) {
    if (FEMALE_VOICE_NAMES.has(part)) return 'female';
    if (MALE_VOICE_NAMES.has(part)) return 'male';
  }
  return null;
}

const PREMIUM = /premium|enhanced|avanzat|natural|neural|online/i;
const NOVELTY = /eloquence|bad news|bells|boing|bubbles|cellos|jester|organ|superstar|trinoids|whisper|wobble|zarvox|albert|bahh|good news/i;
const TRADITIONAL_WANTED = /hant|tw|hk/i;
const TRADITIONAL_VOICE = /tw|hk/i;

function voiceScore(voice: SystemVoice, wanted: string): number {
  let score = 0;
  if (PREMIUM.test(voice.name)) score -= 4;
  const tagParts = (tag: string) => tag.split(/[-_]/).slice(1).join('-');
  if (primaryLanguage(wanted) === 'zh' && TRADITIONAL_WANTED.test(tagParts(wanted)) !== TRADITIONAL_VOICE.test(tagParts(voice.lang))) score += 3;
  if (!voice.gender) score += 1;
  if (NOVELTY.test(voice.name)) score += 10;
  return score;
}

/** The web view's voices as entries: keyed, gendered, and all local when none says it is. */
export function voiceEntries(voices: readonly SpeechSynthesisVoice[]): SystemVoice[] {
  const uriCount = new Map<string, number>();
  for (const voice of voices) uriCount.set(voice.voiceURI, (uriCount.get(voice.voiceURI) ?? 0) + 1);
  const anyLocal = voices.some((voice) => voice.localService);
  return voices.map((voice) => ({
    key: voice.voiceURI && uriCount.get(voice.voiceURI) === 1 ? voice.voiceURI : voice.name,
    uri: voice.voiceURI,
    name: voice.name,
    lang: voice.lang,
    gender: guessVoiceGender(voice.name),
    local: anyLocal ? voice.localService : true,
  }));
}

/** Entries of the language's primary subtag, best first. */
export function rankVoices(entries: readonly SystemVoice[], language: string): SystemVoice[] {
  const primary = primaryLanguage(language);
  return entries
    .filter((voice) => primaryLanguage(voice.lang) === primary)
    .map((voice) => ({ voice, score: voiceScore(voice, language) }))
    .sort((a, b) => a.score - b.score || a.voice.name.localeCompare(b.voice.name))
    .map(({ voice }) => voice);
}

export const VOICE_LIST_WAIT_MS = 1500;

export function speechSynthesisOf(): SpeechSynthesis | null {
  return typeof globalThis.speechSynthesis === 'object' && globalThis.speechSynthesis ? globalThis.speechSynthesis : null;
}

/** The system's voice list; an empty one is read again after its change event, or after 1.5 s without it. */
async function loadedVoices(synthesis: SpeechSynthesis): Promise<SpeechSynthesisVoice[]> {
  const now = synthesis.getVoices();
  if (now.length > 0) return now;
  await new Promise<void>((resolve) => {
    const done = () => {
      clearTimeout(timer);
      synthesis.removeEventListener('voiceschanged', done);
      resolve();
    };
    const timer = setTimeout(done, VOICE_LIST_WAIT_MS);
    synthesis.addEventListener('voiceschanged', done);
  });
  return synthesis.getVoices();
}

export async function systemVoices(language: string): Promise<SystemVoice[]> {
  const synthesis = speechSynthesisOf();
  if (!synthesis) return [];
  return rankVoices(voiceEntries(await loadedVoices(synthesis)), language);
}

export function chosenGender(): VoiceGender {
  return getAppSettings().ttsGender === 'male' ? 'male' : 'female';
}

/** The stored voice of the language (by URI, else by name), else the first of the chosen gender, else the first. */
export function chooseVoice(ranked: readonly SystemVoice[], stored: string | undefined, gender: VoiceGender): SystemVoice | null {
  const wanted = stored?.trim();
  const storedVoice = wanted ? ranked.find((voice) => voice.uri === wanted) ?? ranked.find((voice) => voice.name === wanted) : undefined;
  return storedVoice ?? ranked.find((voice) => voice.gender === gender) ?? ranked[0] ?? null;
}

export async function pickSystemVoice(language: string): Promise<SystemVoice | null> {
  const stored = getAppSettings().ttsVoices[primaryLanguage(language)];
  return chooseVoice(await systemVoices(language), typeof stored === 'string' ? stored : undefined, chosenGender());
}

/** `ttsOpenaiVoice` when it is one of OpenAI's voices, else the default voice of the chosen gender. */
export function openaiVoice(): string {
  const stored = getAppSettings().ttsOpenaiVoice;
  if (OPENAI_VOICES.some((voice) => voice.id === stored)) return stored;
  return chosenGender() === 'male' ? 'onyx' : 'nova';
}

const clamp = (value: number, low: number, high: number, fallback: number) =>
  Number.isFinite(value) ? Math.min(high, Math.max(low, value)) : fallback;

/** `ttsRate` within 0.6–1.8. */
export function speechRate(): number {
  return clamp(getAppSettings().ttsRate, 0.6, 1.8, 1);
}

/** `ttsPitch` within 0.6–1.5. */
export function speechPitch(): number {
  return clamp(getAppSettings().ttsPitch, 0.6, 1.5, 1);
}
