// A thesaurus as it is stored: one line per head word, "word TAB synonyms TAB antonyms", the lists
// joined by "|".

export interface ThesaurusEntry {
  syn: string[];
  ant: string[];
}

export type ThesaurusEntries = Map<string, ThesaurusEntry>;

const list = (field: string | undefined): string[] => (field ? field.split('|').filter(Boolean) : []);

export function serializeThesaurus(entries: ThesaurusEntries): string {
  return [...entries].map(([word, { syn, ant }]) => `${word}\t${syn.join('|')}\t${ant.join('|')}`).join('\n');
}

export function parseThesaurusEntries(text: string): ThesaurusEntries {
  const entries: ThesaurusEntries = new Map();
  for (const line of text.split('\n')) {
    const [word, syn, ant] = line.split('\t');
    if (word) entries.set(word, { syn: list(syn), ant: list(ant) });
  }
  return entries;
}
