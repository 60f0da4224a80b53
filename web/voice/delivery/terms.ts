// Words that reveal hesitation in a spoken answer: fillers and expressions of uncertainty by
// language, counted as whole phrases, the longest first so that a phrase is counted once.
import { primaryLanguage } from '../transcription/types';
import { letterRuns, spokenWords, type SpokenWords } from './spokenWords';

/** Terms counted as fillers; the first five of a language also prime the recogniser. */
export const FILLER_WORDS: Record<string, readonly string[]> = {
  it: ['ehm', 'ehmm', 'eh', 'ehh', 'uhm', 'mmm', 'mh', 'cioè', 'praticamente', 'diciamo', 'insomma', 'tipo', 'ecco', 'niente', 'allora', 'comunque', 'sostanzialmente', 'in pratica', 'come dire', 'per così dire'],
  en: ['um', 'umm', 'uh', 'uhh', 'er', 'erm', 'hmm', 'like', 'you know', 'basically', 'actually', 'literally', 'so yeah', 'i mean', 'kind of', 'sort of', 'well'],
  de: ['äh', 'ähm', 'öhm', 'hm', 'also', 'halt', 'sozusagen', 'quasi', 'eigentlich', 'irgendwie', 'na ja', 'genau'],
  es: ['eh', 'em', 'ehm', 'este', 'pues', 'o sea', 'bueno', 'vale', 'digamos', 'tipo', 'en plan', 'básicamente'],
  fr: ['euh', 'heu', 'hum', 'ben', 'bah', 'genre', 'en fait', 'du coup', 'voilà', 'quoi', 'bref', 'disons'],
  pt: ['é', 'hã', 'hum', 'tipo', 'né', 'então', 'basicamente', 'pronto', 'quer dizer', 'digamos'],
  ru: ['э', 'эм', 'ммм', 'ну', 'это', 'вот', 'как бы', 'типа', 'короче', 'значит', 'в общем', 'так сказать'],
  zh: ['嗯', '呃', '那个', '这个', '就是', '然后', '反正', '对吧'],
  ja: ['えーと', 'えっと', 'あのー', 'あの', 'その', 'まあ', 'なんか', 'ええ'],
  ar: ['يعني', 'اه', 'ام', 'طيب', 'هيك', 'بس'],
};

/** Expressions of uncertainty. */
export const HEDGE_WORDS: Record<string, readonly string[]> = {
  it: ['forse', 'credo', 'penso', 'mi sembra', 'mi pare', 'probabilmente', 'non so', 'non sono sicuro', 'non sono sicura', 'più o meno', 'in un certo senso', 'magari', 'dovrebbe', 'potrebbe essere', 'non saprei', 'se non sbaglio', 'una specie di', 'un po’', "un po'", 'immagino', 'suppongo', 'boh'],
  en: ['maybe', 'perhaps', 'i think', 'i guess', 'i suppose', 'i believe', 'probably', 'possibly', 'i’m not sure', "i'm not sure", 'not sure', 'more or less', 'somewhat', 'kind of', 'sort of', 'it seems', 'might', 'could be', 'i don’t know', "i don't know"],
  de: ['vielleicht', 'ich glaube', 'ich denke', 'wahrscheinlich', 'eventuell', 'möglicherweise', 'ich weiß nicht', 'nicht sicher', 'mehr oder weniger', 'irgendwie', 'scheint', 'vermutlich', 'wohl'],
  es: ['quizás', 'quizá', 'tal vez', 'creo', 'pienso', 'me parece', 'probablemente', 'no sé', 'no estoy seguro', 'no estoy segura', 'más o menos', 'de alguna manera', 'supongo', 'a lo mejor'],
  fr: ['peut-être', 'je pense', 'je crois', 'il me semble', 'probablement', 'je ne sais pas', 'pas sûr', 'pas sûre', 'plus ou moins', 'en quelque sorte', 'je suppose', 'sans doute'],
  pt: ['talvez', 'acho', 'penso', 'parece-me', 'me parece', 'provavelmente', 'não sei', 'não tenho certeza', 'mais ou menos', 'de certa forma', 'suponho'],
  ru: ['может быть', 'наверное', 'кажется', 'думаю', 'по-моему', 'вероятно', 'возможно', 'не знаю', 'не уверен', 'не уверена', 'более или менее', 'в каком-то смысле', 'вроде'],
  zh: ['可能', '也许', '大概', '我觉得', '我想', '好像', '似乎', '不确定', '不知道', '差不多', '应该'],
  ja: ['たぶん', '多分', 'かもしれません', 'かもしれない', 'と思います', 'と思う', 'ような気がします', 'わかりません', 'よくわからない', 'おそらく', 'だいたい'],
  ar: ['ربما', 'أعتقد', 'أظن', 'يبدو', 'لست متأكد', 'لست متأكدة', 'لا أعرف', 'تقريبا', 'نوعا ما', 'من المحتمل'],
};

/** Chinese and Japanese write no spaces: their terms are found anywhere, and rates count characters. */
export function writesWithoutSpaces(language: string): boolean {
  const primary = primaryLanguage(language);
  return primary === 'zh' || primary === 'ja';
}

/** The list of a language's terms, by its primary subtag; other languages have none. */
export function termsFor(lists: Record<string, readonly string[]>, language: string): readonly string[] {
  return lists[primaryLanguage(language)] ?? [];
}

export interface TermCount {
  term: string;
  n: number;
}

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

interface TermPattern {
  term: string;
  /** The term lower-cased. */
  phrase: string;
  /** Its runs of letters: a term found whole has each of them among the text's own. */
  runs: string[];
  pattern: RegExp;
}

// Each list's patterns, the longest term first, compiled once per language they are lower-cased in.
const patternsByList = new WeakMap<readonly string[], Map<string, TermPattern[]>>();

function termPatterns(terms: readonly string[], language: string): TermPattern[] {
  let byLanguage = patternsByList.get(terms);
  if (!byLanguage) patternsByList.set(terms, (byLanguage = new Map()));
  let patterns = byLanguage.get(language);
  if (!patterns) {
    const anywhere = writesWithoutSpaces(language);
    patterns = [...terms]
      .sort((a, b) => b.length - a.length)
      .map((term) => {
        const phrase = term.toLocaleLowerCase(language || undefined);
        const escaped = escapeRegExp(phrase);
        return { term, phrase, runs: letterRuns(phrase), pattern: new RegExp(anywhere ? escaped : `(?<!\\p{L})${escaped}(?!\\p{L})`, 'gu') };
      });
    byLanguage.set(language, patterns);
  }
  return patterns;
}

/** How often each term occurs, most frequent first; a term inside a longer one found is not counted again. */
export function countTerms(text: string, terms: readonly string[], language: string): TermCount[] {
  return countTermsIn(spokenWords(text, language), terms, language);
}

/** `countTerms` over a transcript already cut into words. */
export function countTermsIn(words: SpokenWords, terms: readonly string[], language: string): TermCount[] {
  const anywhere = writesWithoutSpaces(language);
  let rest = words.lower;
  const counts: TermCount[] = [];
  for (const { term, phrase, runs, pattern } of termPatterns(terms, language)) {
    // Where terms are found only whole, a found term's runs are among the transcript's, and
    // taking out longer terms leaves no new runs; elsewhere the phrase must be in what is left.
    if (anywhere ? !rest.includes(phrase) : !runs.every((run) => words.present.has(run))) continue;
    const n = rest.match(pattern)?.length ?? 0;
    if (n === 0) continue;
    counts.push({ term, n });
    rest = rest.replace(pattern, ' ');
  }
  return counts.sort((a, b) => b.n - a.n);
}

const QUOTES: Record<string, [string, string]> = { zh: ['“', '”'], en: ['“', '”'], ja: ['「', '」'], de: ['„', '“'] };

/** A term in the quotation marks of the interface language. */
export function quoteTerm(term: string, language: string): string {
  const [open, close] = QUOTES[primaryLanguage(language)] ?? ['«', '»'];
  return `${open}${term}${close}`;
}

/** "ehm… ehmm, eh, ehh, uhm…": a prompt that makes the recogniser write hesitations instead of dropping them. */
export function fillerPrimer(language: string): string {
  const fillers = FILLER_WORDS[primaryLanguage(language)] ?? FILLER_WORDS.en;
  const [first, ...others] = fillers.slice(0, 5);
  return `${first}… ${others.join(', ')}…`;
}
