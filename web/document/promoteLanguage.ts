// Making a translation the thesis's reference text: the old reference becomes a translation
// marked as written by hand, so nothing written in either language is lost.
import { TRANSLATABLE_META_FIELDS, type BlockTranslation, type Chapter, type ChapterTranslation, type DocNode, type MetaTranslation, type MetaTranslations, type Project, type TranslatableMetaField } from './project';
import { blockHash, fnv1aHash, translatedChapterContent } from './translations';

function blockIdOf(block: DocNode): string | null {
  const id = block.attrs?.id;
  return typeof id === 'string' && id !== '' ? id : null;
}

/** The chapter after its translation into `language` becomes the reference text. */
function promotedChapter(chapter: Chapter, language: string, oldPrimary: string, now: number): Chapter {
  const newContent = translatedChapterContent(chapter, language, false);
  const byId = new Map<string, DocNode>();
  for (const block of newContent.content ?? []) {
    const id = blockIdOf(block);
    if (id) byId.set(id, block);
  }
  const promoted = chapter.translations?.[language];
  const title = promoted?.title || chapter.title;
  const titleHash = fnv1aHash(title);

  const oldBlocks: Record<string, BlockTranslation> = {};
  for (const block of chapter.content.content ?? []) {
    const id = blockIdOf(block);
    const target = id ? byId.get(id) : undefined;
    if (id && target) oldBlocks[id] = { nodes: [block], hash: blockHash(target), manual: true, engine: 'manuale', at: now };
  }
  const translations: Record<string, ChapterTranslation> = {
    [oldPrimary]: { title: chapter.title, titleHash, titleManual: true, blocks: oldBlocks },
  };
  for (const [lang, translation] of Object.entries(chapter.translations ?? {})) {
    if (lang === language || lang === oldPrimary) continue;
    const blocks: Record<string, BlockTranslation> = {};
    for (const [id, block] of Object.entries(translation.blocks)) {
      const target = byId.get(id);
      if (!target) continue;
      blocks[id] = block.manual ? block : { ...block, hash: blockHash(target) };
    }
    translations[lang] = { ...translation, titleHash, blocks };
  }
  return { ...chapter, title, content: newContent, translations };
}

function promotedMeta(project: Project, language: string, oldPrimary: string): Pick<Project, 'meta' | 'metaTranslations'> {
  const meta = { ...project.meta };
  const incoming = project.metaTranslations[language] ?? {};
  const outgoing: Partial<Record<TranslatableMetaField, MetaTranslation>> = {};
  for (const field of TRANSLATABLE_META_FIELDS) {
    const oldValue = project.meta[field];
    const translated = incoming[field]?.text;
    if (translated) meta[field] = translated;
    if (oldValue) outgoing[field] = { text: oldValue, hash: fnv1aHash(meta[field]), manual: true };
  }
  const metaTranslations: MetaTranslations = { ...project.metaTranslations, [oldPrimary]: outgoing };
  delete metaTranslations[language];
  const { secondary } = project.meta.languages;
  meta.languages = { primary: language, secondary: [oldPrimary, ...secondary.filter((l) => l !== language)] };
  return { meta, metaTranslations };
}

/** The project with `language` as its reference language; unchanged unless it is a secondary one. */
export function projectWithPrimaryLanguage(project: Project, language: string): Project {
  const oldPrimary = project.meta.languages.primary;
  if (language === oldPrimary || !project.meta.languages.secondary.includes(language)) return project;
  const now = Date.now();
  return {
    ...project,
    ...promotedMeta(project, language, oldPrimary),
    chapters: project.chapters.map((chapter) => promotedChapter(chapter, language, oldPrimary, now)),
  };
}
