// The next piece of background translation work in a thesis: the bookkeeping of one scheduler
// unit, which runs many times a second while the student writes, so it only reads memoised hashes.
import type { Chapter, DocNode, Project, TranslatableMetaField } from '../document/project';
import { blockId, blocksToTranslate, docBlocks, hasBlockIds, staleMetaFields, titleNeedsTranslation } from '../document/translations';

export type TranslationWork =
  | { kind: 'field'; lang: string; field: TranslatableMetaField }
  | { kind: 'ids'; chapter: Chapter }
  | { kind: 'title'; lang: string; chapter: Chapter }
  | { kind: 'block'; lang: string; chapter: Chapter; block: DocNode }
  | { kind: 'orphans'; lang: string; chapter: Chapter; ids: string[] };

/**
 * Language by language: the first stale thesis field, then chapter by chapter (the current one
 * first) its missing ids, its title, its first block to translate, its orphaned translations.
 * `mayGiveIds` says whether ids may be written into a chapter (not into an approved one).
 */
export function nextTranslationWork(project: Project, currentChapterId: string | null, mayGiveIds: (chapter: Chapter) => boolean): TranslationWork | null {
  const current = project.chapters.find((chapter) => chapter.id === currentChapterId);
  const chapters = current ? [current, ...project.chapters.filter((chapter) => chapter !== current)] : project.chapters;
  for (const lang of project.meta.languages.secondary) {
    const field = staleMetaFields(project, lang)[0];
    if (field) return { kind: 'field', lang, field };
    for (const chapter of chapters) {
      const work = chapterWork(chapter, lang, chapter === current, mayGiveIds);
      if (work) return work;
    }
  }
  return null;
}

function chapterWork(chapter: Chapter, lang: string, isCurrent: boolean, mayGiveIds: (chapter: Chapter) => boolean): TranslationWork | null {
  if (!hasBlockIds(chapter) && mayGiveIds(chapter)) {
    // The editor gives the chapter on screen its ids by itself.
    return isCurrent ? null : { kind: 'ids', chapter };
  }
  if (titleNeedsTranslation(chapter, lang)) return { kind: 'title', lang, chapter };
  const block = blocksToTranslate(chapter, lang)[0];
  if (block) return { kind: 'block', lang, chapter, block };
  const stored = chapter.translations?.[lang]?.blocks;
  if (!stored) return null;
  const present = new Set(docBlocks(chapter).map(blockId));
  const ids = Object.keys(stored).filter((id) => !present.has(id));
  return ids.length ? { kind: 'orphans', lang, chapter, ids } : null;
}
