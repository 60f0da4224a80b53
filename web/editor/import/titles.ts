// Chapter titles of imported documents: outline numbers and "Capitolo N" prefixes come off,
// and front and back matter is recognised so that it stays unnumbered.

/** Titles (first word) of chapters that are created without a number. */
export const UNNUMBERED_TITLES: readonly string[] = [
  'introduzione', 'premessa', 'conclusione', 'conclusioni', 'bibliografia', 'sitografia',
  'appendice', 'ringraziamenti', 'abstract', 'sommario', 'indice',
];

const UNNUMBERED = new RegExp(`^(?:${UNNUMBERED_TITLES.join('|')})(?![\\p{L}\\p{N}])`, 'iu');

export function isUnnumberedTitle(title: string): boolean {
  return UNNUMBERED.test(title.trim());
}

const CHAPTER_WORD = String.raw`(?:capitolo|cap\.|chapter)`;
const CHAPTER_WORD_START = new RegExp(String.raw`^${CHAPTER_WORD}\s*`, 'i');
// Upper-case numerals only: "Capitolo di Roma" keeps its "di".
const CHAPTER_NUMBER = /^(?:\d+|[IVXLCDM]+)(?![\p{L}\p{N}])\s*[-–—:.]?\s*/u;
const CHAPTER_LABEL_ONLY = new RegExp(String.raw`^${CHAPTER_WORD}\s*(?:\d+|[ivxlcdm]+)$`, 'i');
const LEADING_NUMBER = /^(?:\d+|[IVXLCDM]+)[.)]\s*/;
const OUTLINE_NUMBER = /^\s*(?:\d+(?:\.\d+)*\.?|[IVXLCDM]+\.)\s+/;

/** "Capitolo 2 – Metodo" and "2. Metodo" both give "Metodo". */
export function cleanChapterTitle(text: string): string {
  let title = text.trim();
  const word = CHAPTER_WORD_START.exec(title);
  const number = word && CHAPTER_NUMBER.exec(title.slice(word[0].length));
  if (word && number) title = title.slice(word[0].length + number[0].length);
  return title.replace(LEADING_NUMBER, '').trim();
}

/** True for a paragraph that only says "Capitolo 3" above a chapter heading. */
export function isChapterLabel(text: string): boolean {
  return CHAPTER_LABEL_ONLY.test(text.trim());
}

/** "1.2 Fonti", "1.2.3. Fonti" and "II. Fonti" lose their outline number. */
export function stripOutlineNumber(text: string): string {
  return text.replace(OUTLINE_NUMBER, '');
}
