// The notes index of the thesis as the editor shows it, derived from the open project and the
// language on screen. It is remembered so that every note chip reads the same index, and a
// keystroke that moves no note keeps the index it had: nothing renumbers while typing.
import type { DocNode, Project } from '../document/project';
import { walkNodes } from '../document/text';
import { projectInLanguage, shownLanguage } from '../document/translations';
import { buildNotesIndex, type NotesIndex } from './notes';

export const EMPTY_NOTES_INDEX: NotesIndex = {
  numbers: new Map(),
  byChapter: new Map(),
  inline: new Map(),
  cited: new Set(),
  citeCount: new Map(),
  noteStyle: true,
};

// What the notes of one chapter document depend on, remembered per (immutable) document.
const noteSignatures = new WeakMap<DocNode, string>();

function noteSignature(content: DocNode): string {
  let signature = noteSignatures.get(content);
  if (signature === undefined) {
    const parts: unknown[] = [];
    walkNodes(content, (node) => {
      if (node.type === 'footnote' || node.type === 'cite') {
        const { id, text, sourceId, locator } = node.attrs ?? {};
        if (typeof id === 'string' && id) parts.push(node.type, id, text, sourceId, locator);
      }
    });
    signature = JSON.stringify(parts);
    noteSignatures.set(content, signature);
  }
  return signature;
}

/** True when the notes index of `next` is the one of `prev`. */
function sameNoteInputs(prev: Project, next: Project): boolean {
  const a = prev.meta;
  const b = next.meta;
  if (
    prev.sources !== next.sources || a.citationStyle !== b.citationStyle || a.notesRestart !== b.notesRestart ||
    a.languages.primary !== b.languages.primary || prev.chapters.length !== next.chapters.length
  ) {
    return false;
  }
  return prev.chapters.every((chapter, i) => {
    const other = next.chapters[i];
    return chapter.id === other.id &&
      (chapter.content === other.content || noteSignature(chapter.content) === noteSignature(other.content));
  });
}

let last: { project: Project; shown: string | null; index: NotesIndex } | null = null;

/** The notes index of the language shown in the editor. */
export function notesIndexOf(project: Project | null, viewLang: string | null): NotesIndex {
  if (!project) return EMPTY_NOTES_INDEX;
  const shown = shownLanguage(project, viewLang);
  if (last && last.shown === shown && (last.project === project || (shown === null && sameNoteInputs(last.project, project)))) {
    last.project = project;
    return last.index;
  }
  const index = buildNotesIndex(shown ? projectInLanguage(project, shown) : project);
  last = { project, shown, index };
  return index;
}
