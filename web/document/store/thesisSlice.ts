// The open thesis and its chapters: where it is stored, whether it holds unsaved changes, its
// outline, its data and layout, and its freeze for the print shop.
import { translate } from '../../i18n';
import type { CryptoState } from '../envelope';
import { chapterNumbers, renumberChapterTitles } from '../numbering';
import { newChapter } from '../newProject';
import { readProject } from '../normalizeProject';
import type { Chapter, FreezeState, PageLayout, Project, ProjectMeta, ReviewLogEntry } from '../project';
import { buildOutline, EMPTY_OUTLINE, type Outline } from '../text';
import { LANGUAGES_OF_NEW_THESIS } from './languagesSlice';
import { replaceById, withoutId } from './slice';
import type { SliceCreator } from './state';
import { STATS_OF_NEW_THESIS, withWordBookkeeping } from './statsSlice';
import { VIEW_OF_NEW_THESIS } from './viewSlice';

export interface ThesisSlice {
  project: Project | null;
  filePath: string | null;
  crypto: CryptoState | null;
  dirty: boolean;
  lastSavedAt: number | null;
  currentChapterId: string | null;
  outline: Outline;

  /** Opens a thesis as read from a file; true when its chapters had to be mended to be read. */
  load(project: unknown, path: string | null): boolean;
  close(): void;
  setFilePath(path: string | null): void;
  setCrypto(crypto: CryptoState | null): void;
  markSaved(): void;
  /** The thesis holds what no file holds (a recovered copy of a thesis never saved). */
  markUnsaved(): void;
  updateMeta(patch: Partial<ProjectMeta>): void;
  updateLayout(patch: Partial<PageLayout>): void;
  addChapter(afterId?: string | null, chapter?: Chapter): string;
  addChapters(chapters: Chapter[]): void;
  removeChapter(id: string): void;
  updateChapter(id: string, patch: Partial<Chapter>): void;
  /** Stores the block ids the editor gave a chapter on showing it: no change of the student's, so nothing to save. */
  adoptBlockIds(id: string, content: Chapter['content']): void;
  moveChapter(fromIndex: number, toIndex: number): void;
  selectChapter(id: string | null): void;
  setReviewLog(list: ReviewLogEntry[]): void;
  freeze(state: FreezeState): void;
  unfreeze(): void;
  /** Puts back a record of the open thesis exactly as it was (a freeze whose save failed), marked changed. */
  restoreProject(record: Project): void;
  /** Answers a keystroke in the frozen thesis with the frozen warning; nothing when it is not frozen. */
  refuseTyping(): void;
}

declare module './state' {
  interface StoreSlices extends ThesisSlice {}
}

function renumbered(project: Project, chapters: Chapter[]): Project {
  const old = chapterNumbers(project.chapters);
  return { ...project, chapters: renumberChapterTitles(chapters, old, project.meta.languages.primary) };
}

export const createThesisSlice: SliceCreator<ThesisSlice> = (set, get, { mutateProject, warnFrozen }) => ({
  project: null,
  filePath: null,
  crypto: null,
  dirty: false,
  lastSavedAt: null,
  currentChapterId: null,
  outline: EMPTY_OUTLINE,

  load(loaded, path) {
    const { project, repaired } = readProject(loaded);
    set({
      ...VIEW_OF_NEW_THESIS,
      ...LANGUAGES_OF_NEW_THESIS,
      ...STATS_OF_NEW_THESIS,
      project,
      filePath: path,
      crypto: null,
      dirty: false,
      lastSavedAt: path ? Date.now() : null,
      currentChapterId: project.chapters[0].id,
      outline: buildOutline(project.chapters, project.meta.languages.primary),
    });
    return repaired;
  },

  close() {
    set({
      ...VIEW_OF_NEW_THESIS,
      project: null,
      filePath: null,
      crypto: null,
      currentChapterId: null,
      dirty: false,
      outline: EMPTY_OUTLINE,
    });
  },

  setFilePath(path) {
    set({ filePath: path });
  },
  setCrypto(crypto) {
    set({ crypto });
  },
  markSaved() {
    set({ dirty: false, lastSavedAt: Date.now() });
  },
  markUnsaved() {
    if (get().project) set({ dirty: true });
  },

  updateMeta(patch) {
    const structural = 'citationStyle' in patch || 'notesRestart' in patch || 'bibliographyMode' in patch;
    mutateProject((p) => ({ ...p, meta: { ...p.meta, ...patch } }), structural);
  },

  updateLayout(patch) {
    mutateProject((p) => ({ ...p, layout: { ...p.layout, ...patch } }), false);
  },

  addChapter(afterId, chapter) {
    const added = chapter ?? newChapter(translate('Nuovo capitolo'));
    const accepted = mutateProject((p) => {
      const after = afterId ? p.chapters.findIndex((c) => c.id === afterId) : -1;
      const at = after >= 0 ? after + 1 : p.chapters.length;
      return renumbered(p, [...p.chapters.slice(0, at), added, ...p.chapters.slice(at)]);
    });
    if (!accepted) return get().currentChapterId ?? '';
    set({ currentChapterId: added.id });
    return added.id;
  },

  addChapters(chapters) {
    if (chapters.length === 0) return;
    if (mutateProject((p) => ({ ...p, chapters: [...p.chapters, ...chapters] }))) {
      set({ currentChapterId: chapters[0].id });
    }
  },

  removeChapter(id) {
    const { project, currentChapterId } = get();
    if (!project || project.chapters.length <= 1) return;
    const index = project.chapters.findIndex((c) => c.id === id);
    const accepted = mutateProject((p) => renumbered(p, withoutId(p.chapters, id)));
    if (accepted && index >= 0 && currentChapterId === id) {
      const chapters = get().project!.chapters;
      set({ currentChapterId: chapters[Math.max(0, index - 1)].id });
    }
  },

  updateChapter(id, patch) {
    mutateProject((p) => {
      const before = p.chapters.find((c) => c.id === id);
      if (!before) return p;
      const after = { ...before, ...patch };
      const chapters = replaceById(p.chapters, id, () => after);
      let next = 'numbered' in patch ? renumbered(p, chapters) : { ...p, chapters };
      if ('content' in patch) next = withWordBookkeeping(next, before, after);
      return next;
    });
  },

  adoptBlockIds(id, content) {
    const { project } = get();
    if (!project) return;
    const chapters = replaceById(project.chapters, id, (chapter) => ({ ...chapter, content }));
    set({ project: { ...project, chapters }, outline: buildOutline(chapters, project.meta.languages.primary) });
  },

  moveChapter(fromIndex, toIndex) {
    mutateProject((p) => {
      if (fromIndex < 0 || fromIndex >= p.chapters.length) return p;
      const chapters = p.chapters.slice();
      const [moved] = chapters.splice(fromIndex, 1);
      chapters.splice(Math.max(0, Math.min(toIndex, chapters.length)), 0, moved);
      return renumbered(p, chapters);
    });
  },

  selectChapter(id) {
    set({ currentChapterId: id });
  },

  setReviewLog(list) {
    const { project } = get();
    if (project) set({ project: { ...project, reviewLog: list }, dirty: true });
  },

  freeze(state) {
    mutateProject(
      (p) => ({
        ...p,
        frozen: state,
        stats: {
          ...p.stats,
          finalAt: state.at,
          exports: [...p.stats.exports, { at: state.at, format: 'tipografia', final: true }],
          freezeLog: [...p.stats.freezeLog, { action: 'freeze', at: state.at }],
        },
      }),
      false,
    );
  },

  unfreeze() {
    mutateProject(
      (p) => ({
        ...p,
        frozen: null,
        stats: { ...p.stats, freezeLog: [...p.stats.freezeLog, { action: 'unfreeze', at: Date.now() }] },
      }),
      false,
      'allow',
    );
  },

  restoreProject(record) {
    const { project } = get();
    if (project?.id !== record.id) return;
    set({ project: record, dirty: true, outline: buildOutline(record.chapters, record.meta.languages.primary) });
  },

  refuseTyping() {
    if (get().project?.frozen) warnFrozen();
  },
});
