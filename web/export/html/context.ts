// What one render of the thesis reads: the project in its output language, its outline, notes
// and images, and the QR bookkeeping that rendering fills in. One context per output.
import type { Project } from '../../document/project';
import { documentLanguage } from '../../document/labels';
import { buildOutline } from '../../document/text';
import { buildNotesIndex, type NoteEntry } from '../notes';
import { collectLinkQrs } from './linkQrs';
import type { RenderContext, RenderMode } from './types';

/** The project must already be in its output language (its `meta.docLang` set). */
export function renderContext(project: Project, mode: RenderMode): RenderContext {
  const lang = documentLanguage(project);
  const notes = buildNotesIndex(project);
  const noteById = new Map<string, NoteEntry>();
  for (const entries of notes.byChapter.values()) for (const entry of entries) noteById.set(entry.id, entry);
  return {
    project,
    lang,
    outline: buildOutline(project.chapters, lang),
    images: new Map(project.images.map((image) => [image.id, image])),
    mode,
    notes,
    noteById,
    qr: collectLinkQrs(project),
  };
}
