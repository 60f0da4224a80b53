// Correction candidates of a misspelled word, one edit away, and the case rule for what is offered.

/** The letters to try: those of the dictionary's TRY line in lower case, then the word's own. */
function alphabet(word: string, tryChars: string): string[] {
  const letters = new Set([...tryChars.toLowerCase()]);
  for (const ch of word.toLowerCase()) letters.add(ch);
  return [...letters];
}

/**
 * One-edit candidates in the order they are worth trying: neighbours swapped, one character
 * deleted, replaced or inserted, then the word split in two (as "a b"). Lazy, so a time budget can
 * stop it early.
 */
export function* candidateEdits(word: string, tryChars: string): Generator<string> {
  const chars = [...word];
  const join = (parts: string[]): string => parts.join('');
  for (let i = 0; i + 1 < chars.length; i++) {
    if (chars[i] === chars[i + 1]) continue;
    const swapped = chars.slice();
    [swapped[i], swapped[i + 1]] = [swapped[i + 1], swapped[i]];
    yield join(swapped);
  }
  for (let i = 0; i < chars.length; i++) yield join([...chars.slice(0, i), ...chars.slice(i + 1)]);
  const letters = alphabet(word, tryChars);
  for (let i = 0; i < chars.length; i++) {
    for (const letter of letters) if (letter !== chars[i]) yield join([...chars.slice(0, i), letter, ...chars.slice(i + 1)]);
  }
  for (let i = 0; i <= chars.length; i++) {
    for (const letter of letters) yield join([...chars.slice(0, i), letter, ...chars.slice(i)]);
  }
  for (let i = 3; i <= chars.length - 3; i++) yield `${join(chars.slice(0, i))} ${join(chars.slice(i))}`;
}

function hasUpperAfterFirst(word: string): boolean {
  const rest = [...word].slice(1).join('');
  return rest !== rest.toLowerCase();
}

function startsUpper(word: string): boolean {
  const first = [...word][0] ?? '';
  return first !== first.toLowerCase();
}

/** Whether a suggestion keeps to the word's case: no inner capitals the word typed did not have. */
export function keepsCase(word: string, suggestion: string): boolean {
  return hasUpperAfterFirst(word) || !hasUpperAfterFirst(suggestion);
}

/** Suggestions with a capital first letter where the word typed had one. */
export function capitaliseLike(word: string, suggestions: string[]): string[] {
  if (!startsUpper(word)) return suggestions;
  return [...new Set(suggestions.map((s) => { const [first = '', ...rest] = [...s]; return first.toUpperCase() + rest.join(''); }))];
}
