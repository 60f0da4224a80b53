// The one way a slice changes the open project, which keeps the freeze, the dirty flag and the
// outline in step, and the helpers that replace records instead of changing them.
import { i18nMark, translate } from '../../i18n';
import { buildOutline } from '../text';
import type { GetState, ProjectChanges, SetState } from './state';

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
