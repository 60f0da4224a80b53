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
