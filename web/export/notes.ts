// Note numbering through the thesis and the bibliography.
import type { DocNode, Project, Source } from '../document/project';
import { isNoteStyle, formatReference, inlineCitation, noteCitation, type NoteForm } from './citations';
import { L, setCitationLanguage } from './citation/language';
import { documentLanguage } from '../document/labels';
import type { TextRun } from './runs';
import { sortSources } from './sources';

export interface NoteEntry {
  id: string;
  kind: 'footnote' | 'cite';
  number: number;
  text: TextRun[];
  sourceId?: string;
  locator?: string;
}

export interface NotesIndex {
  /** node id → note number */
  numbers: Map<string, number>;
  /** chapter id → its notes in text order */
  byChapter: Map<string, NoteEntry[]>;
  /** node id → author-date citation */
  inline: Map<string, TextRun[]>;
  cited: Set<string>;
  /** source id → number of citations */
  citeCount: Map<string, number>;
  noteStyle: boolean;
}

export interface BibliographyEntry {
  source: Source;
  text: TextRun[];
}

interface PreviousCitation {
  sourceId: string;
  locator: string;
}

const text = (value: unknown): string => (typeof value === 'string' ? value : '');

function* numberedNodes(node: DocNode): Generator<DocNode> {
  if ((node.type === 'footnote' || node.type === 'cite') && text(node.attrs?.id)) yield node;
  for (const child of node.content ?? []) yield* numberedNodes(child);
}

export function buildNotesIndex(project: Project): NotesIndex {
  setCitationLanguage(documentLanguage(project));
  const style = project.meta.citationStyle;
  const noteStyle = isNoteStyle(style);
  const sources = new Map(project.sources.map((source) => [source.id, source]));
  const index: NotesIndex = {
    numbers: new Map(),
    byChapter: new Map(),
    inline: new Map(),
    cited: new Set(),
    citeCount: new Map(),
    noteStyle,
  };
  let counter = 0;
  for (const chapter of project.chapters) {
    if (project.meta.notesRestart !== 'continuous') counter = 0;
    // Ivi and Ibidem refer only to the citation just before, within the chapter and with no footnote between.
    let previous = null as PreviousCitation | null;
    const entries: NoteEntry[] = [];
    const addEntry = (entry: Omit<NoteEntry, 'number'>) => {
      counter += 1;
      index.numbers.set(entry.id, counter);
      entries.push({ ...entry, number: counter });
    };
    for (const node of numberedNodes(chapter.content)) {
      const id = text(node.attrs?.id);
      if (node.type === 'footnote') {
        addEntry({ id, kind: 'footnote', text: [{ t: text(node.attrs?.text), i: false }] });
        previous = null;
        continue;
      }
      const sourceId = text(node.attrs?.sourceId);
      const locator = text(node.attrs?.locator).trim();
      const source = sources.get(sourceId);
      if (!source) {
        const missing: TextRun[] = [{ t: `[${L('deletedSource')}]`, i: false }];
        if (noteStyle) addEntry({ id, kind: 'cite', text: missing, sourceId, locator });
        else index.inline.set(id, missing);
        continue;
      }
      const firstCitation = !index.cited.has(sourceId);
      index.cited.add(sourceId);
      index.citeCount.set(sourceId, (index.citeCount.get(sourceId) ?? 0) + 1);
      if (!noteStyle) {
        index.inline.set(id, inlineCitation(source, locator, style));
        continue;
      }
      let form: NoteForm = firstCitation ? 'full' : 'short';
      if (previous?.sourceId === sourceId) form = !locator || locator === previous.locator ? 'ibidem' : 'ivi';
      addEntry({ id, kind: 'cite', text: noteCitation(source, locator, style, form), sourceId, locator });
      previous = { sourceId, locator };
    }
    index.byChapter.set(chapter.id, entries);
  }
  return index;
}

export interface NoteCounts {
  footnotes: number;
  /** Citations as the index holds them: every note of a note style, every cited spot of an author-date one. */
  citations: number;
  citedSources: number;
}

/** The footnotes and citations `buildNotesIndex` would list, counted without formatting a citation. */
export function countNotes(project: Project): NoteCounts {
  const noteStyle = isNoteStyle(project.meta.citationStyle);
  const sources = new Set(project.sources.map((source) => source.id));
  const inline = new Set<string>();
  const cited = new Set<string>();
  let footnotes = 0;
  let notes = 0;
  for (const chapter of project.chapters) {
    for (const node of numberedNodes(chapter.content)) {
      if (node.type === 'footnote') {
        footnotes++;
        continue;
      }
      const sourceId = text(node.attrs?.sourceId);
      if (sources.has(sourceId)) cited.add(sourceId);
      if (noteStyle) notes++;
      else inline.add(text(node.attrs?.id));
    }
  }
  return { footnotes, citations: notes + inline.size, citedSources: cited.size };
}

export function buildBibliography(project: Project, notes: NotesIndex): BibliographyEntry[] {
  setCitationLanguage(documentLanguage(project));
  const listed =
    project.meta.bibliographyMode === 'all'
      ? project.sources
      : project.sources.filter((source) => notes.cited.has(source.id));
  return sortSources(listed).map((source) => ({ source, text: formatReference(source, project.meta.citationStyle) }));
}
