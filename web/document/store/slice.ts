// What every slice of the store is made from: the store's own set and get, and the one way to
// change the open project, which keeps the freeze, the dirty flag and the outline in step.
import { i18nMark, translate } from '../../i18n';
import type { Chapter, Project } from '../project';
import { buildOutline } from '../text';
import type { AppState } from './index';

export type SetState = (patch: Partial<AppState> | ((state: AppState) => Partial<AppState>)) => void;
export type GetState = () => AppState;

/** What a project action may do while the thesis is frozen for the print shop. */
export type WhileFrozen = 'refuse' | 'allow' | 'ignore';

type ListKey = 'notes' | 'resources' | 'images' | 'sources' | 'surveys' | 'transcripts';

export interface ProjectChanges {
  /**
   * Applies a change to the open project; false when there is none or the freeze refused it.
   * A structural change may move headings, so the outline is rebuilt.
   */
  mutateProject(change: (project: Project) => Project, structural?: boolean, whileFrozen?: WhileFrozen): boolean;
  mutateList<K extends ListKey>(key: K, update: (list: Project[K]) => Project[K], structural?: boolean, whileFrozen?: WhileFrozen): boolean;
  mutateChapter(chapterId: string, update: (chapter: Chapter) => Chapter): boolean;
  /** The warning of a refused edit of the frozen thesis, shown at most every 4 s. */
  warnFrozen(): void;
}

/** Makes one slice: its state and actions, which may read and change the rest of the store. */
export type SliceCreator<T> = (set: SetState, get: GetState, changes: ProjectChanges) => T;

const FROZEN_WARNING_INTERVAL_MS = 4000;

/** What a refused change of a frozen thesis tells the user. */
export const FROZEN_WARNING = i18nMark('La tesi è congelata per la tipografia: per modificarla serve il codice di sblocco.');

export function projectChanges(set: SetState, get: GetState): ProjectChanges {
  // Over all actions: the first refusal always warns, later ones at most every 4 s.
  let lastFrozenWarningAt = Number.NEGATIVE_INFINITY;

  function warnFrozen() {
    const now = Date.now();
    // A clock set back must not silence the warning.
    if (now >= lastFrozenWarningAt && now - lastFrozenWarningAt < FROZEN_WARNING_INTERVAL_MS) return;
    lastFrozenWarningAt = now;
    get().notify(translate(FROZEN_WARNING), 'warn');
  }

  const mutateProject: ProjectChanges['mutateProject'] = (change, structural = true, whileFrozen = 'refuse') => {
    const { project } = get();
    if (!project) return false;
    if (project.frozen && whileFrozen !== 'allow') {
      if (whileFrozen === 'refuse') warnFrozen();
      return false;
    }
    const next = { ...change(project), updatedAt: Date.now() };
    set(structural ? { project: next, dirty: true, outline: buildOutline(next.chapters, next.meta.languages.primary) } : { project: next, dirty: true });
    return true;
  };

  return {
    mutateProject,
    mutateList: (key, update, structural = false, whileFrozen = 'refuse') =>
      mutateProject((p) => ({ ...p, [key]: update(p[key]) }), structural, whileFrozen),
    mutateChapter: (chapterId, update) =>
      mutateProject((p) => ({ ...p, chapters: replaceById(p.chapters, chapterId, update) }), false),
    warnFrozen,
  };
}

/* ---------- Records are replaced, never mutated ---------- */

export function replaceById<T extends { id: string }>(list: readonly T[], id: string, update: (item: T) => T): T[] {
  const index = list.findIndex((item) => item.id === id);
  if (index < 0) return list as T[];
  const next = list.slice();
  next[index] = update(list[index]);
  return next;
}

export const mergeById = <T extends { id: string }>(list: readonly T[], id: string, patch: Partial<T>) =>
  replaceById(list, id, (item) => ({ ...item, ...patch }));

export function withoutId<T extends { id: string }>(list: readonly T[], id: string): T[] {
  return list.some((item) => item.id === id) ? list.filter((item) => item.id !== id) : (list as T[]);
}
