// How a dictated piece joins the text before it: capitals after a sentence end, a lower-case
// start inside a sentence, and a space unless punctuation or CJK script follows.
import { primaryLanguage } from '../transcription/types';

const SENTENCE_END = /[.!?…。！？]/;
const NO_SPACE_BEFORE = /^[,.;:?!)\]»”]/;
const CJK = /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}]/u;
const ENGLISH_I = /^I(?:'m|'ve|’m|’ve)?(?!\p{L})/u;

/** The piece as it goes after `before` (the block's text before the cursor). */
export function joinDictated(before: string, part: string, language: string): string {
  const last = before.trimEnd().slice(-1);
  let text = part;
  if (!last || SENTENCE_END.test(last)) {
    text = text.charAt(0).toLocaleUpperCase(language) + text.slice(1);
  } else if (/^\p{Lu}\p{Ll}/u.test(text) && !ENGLISH_I.test(text) && primaryLanguage(language) !== 'de') {
    text = text.charAt(0).toLocaleLowerCase(language) + text.slice(1);
  }
  const spaced = before.length > 0 && !/\s$/.test(before) && !NO_SPACE_BEFORE.test(text) && !CJK.test(text);
  return spaced ? ` ${text}` : text;
}
