// A speller made of a plain list of words: a course glossary, proper names, technical terms.
// It only ever accepts words; it has no rules to suggest from.

export class WordListSpeller {
  private readonly words: ReadonlySet<string>;
  private readonly lowered: ReadonlySet<string>;

  constructor(words: Iterable<string>, private readonly locale?: string) {
    this.words = new Set(words);
    this.lowered = new Set([...this.words].map((word) => word.toLocaleLowerCase(locale)));
  }

  get size(): number {
    return this.words.size;
  }

  check(word: string): boolean {
    return this.words.has(word) || this.lowered.has(word.toLocaleLowerCase(this.locale));
  }

  suggest(): string[] {
    return [];
  }

  roots(word: string): string[] {
    return this.check(word) ? [word] : [];
  }
}

const extensionOf = (name: string): string => /\.([^./\\]+)$/.exec(name)?.[1]?.toLowerCase() ?? '';

/** The words of a word-list file: JSON, or one word a line (first column of a table, word before "/" of a .dic). */
export function parseWordList(name: string, text: string): string[] {
  const extension = extensionOf(name);
  if (extension === 'json') {
    const value: unknown = JSON.parse(text);
    const items = Array.isArray(value)
      ? value.map((item) => (typeof item === 'string' ? item : typeof item === 'object' && item !== null ? (item as { word?: unknown }).word : undefined))
      : typeof value === 'object' && value !== null
        ? Object.keys(value)
        : [];
    return items.filter((item): item is string => typeof item === 'string').map((item) => item.trim()).filter(Boolean);
  }
  const words = new Set<string>();
  for (const raw of text.split(/\r?\n/)) {
    let word = raw.trim();
    if (!word || word.startsWith('#') || word.startsWith('//')) continue;
    if (extension === 'tsv') word = word.split('\t')[0];
    else if (extension === 'csv') word = word.split(/[;,]/)[0];
    else if (extension === 'dic') word = word.split('/')[0].split('\t')[0];
    word = word.trim().replace(/^"(.*)"$/s, '$1').trim();
    if (word && !/^\d+$/.test(word)) words.add(word);
  }
  return [...words];
}
