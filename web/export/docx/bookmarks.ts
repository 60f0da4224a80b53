// Bookmark names. Word keeps one bookmark per name and cuts names at 40 characters, while the
// thesis's ids hold "-" as well as "_" and long source ids share their beginnings, so the plain
// rule can map two ids to one name. Names are given out in one pass before writing: the fixed
// names first, then every id in document order; an id whose name is its own keeps it, and a
// later id that would share a name gets "_2", "_3" … instead.

const MAX_LENGTH = 40;

/** The plain rule: "g_" + the id with every character but ASCII letters, digits and "_" replaced, cut to 40. */
export function bookmarkBase(id: string): string {
  return `g_${id.replace(/[^A-Za-z0-9_]/g, '_')}`.slice(0, MAX_LENGTH);
}

export const FIXED_BOOKMARKS = {
  acknowledgements: 'g_ringraziamenti',
  bibliography: 'g_bibliografia',
  links: 'g_collegamenti',
} as const;

/** What a bookmark stands for: a block of the text, or an entry of the bibliography. */
export type BookmarkKey = { kind: 'block' | 'source'; id: string };

const keyText = (key: BookmarkKey) => `${key.kind}:${key.id}`;
const ruleInput = (key: BookmarkKey) => (key.kind === 'source' ? `bib_${key.id}` : key.id);

export interface BookmarkNames {
  /** The name of a key given to `bookmarkNames`; null for any other. */
  nameOf(key: BookmarkKey): string | null;
}

export function bookmarkNames(keys: Iterable<BookmarkKey>): BookmarkNames {
  const wanted = new Map<string, string>();
  for (const key of keys) {
    const text = keyText(key);
    if (!wanted.has(text)) wanted.set(text, bookmarkBase(ruleInput(key)));
  }
  const claims = new Map<string, number>();
  for (const base of wanted.values()) claims.set(base, (claims.get(base) ?? 0) + 1);

  const taken = new Set<string>(Object.values(FIXED_BOOKMARKS));
  const names = new Map<string, string>();
  // Names nobody else wants are settled first, so that a suffixed name never takes one of them.
  for (const [text, base] of wanted) {
    if (claims.get(base) === 1 && !taken.has(base)) {
      names.set(text, base);
      taken.add(base);
    }
  }
  for (const [text, base] of wanted) {
    if (names.has(text)) continue;
    let name = base;
    for (let n = 2; taken.has(name); n++) {
      const suffix = `_${n}`;
      name = base.slice(0, MAX_LENGTH - suffix.length) + suffix;
    }
    names.set(text, name);
    taken.add(name);
  }
  return { nameOf: (key) => names.get(keyText(key)) ?? null };
}
