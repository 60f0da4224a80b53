// Block model of the thesis translations: hashes of source blocks, the translated view
// of a chapter, and the project as read in one language.
import { newId } from './newProject';
import { TRANSLATABLE_META_FIELDS, type BlockTranslation, type Chapter, type DocNode, type Project, type TranslatableMetaField } from './project';

/** How a failed translation is classified, which decides what the student is offered. */
export type TranslationErrorCode = 'auth' | 'quota' | 'network' | 'other' | 'nokey';

/** A translation language's run in progress or last failure, as the editor shows it. */
export interface TranslationStatus {
  running: boolean;
  error: string | null;
  code?: TranslationErrorCode;
  until?: number;
}

/** 32-bit FNV-1a over UTF-16 code units, in base 36. */
export function fnv1aHash(text: string): string {
  let hash = 2166136261;
  for (let i = 0; i < text.length; i++) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 16777619);
  }
  return (hash >>> 0).toString(36);
}

/** JSON with the keys of every object sorted, so equal content gives equal text. */
export function canonicalJson(value: unknown): string {
  if (Array.isArray(value)) return `[${value.map((item) => (item === undefined ? 'null' : canonicalJson(item))).join(',')}]`;
  if (typeof value === 'object' && value !== null) {
    const entries = Object.keys(value)
      .sort()
      .filter((key) => (value as Record<string, unknown>)[key] !== undefined)
      .map((key) => `${JSON.stringify(key)}:${canonicalJson((value as Record<string, unknown>)[key])}`);
    return `{${entries.join(',')}}`;
  }
  return JSON.stringify(value) ?? 'null';
}

// The source-block marker is not called src: figures and videos keep their image or video
// address under that name, and it must survive stripping.
const VIEW_ATTRS = new Set(['srcBlock', 'pending', 'outdated']);

/** A copy without the translation view's marks, null attributes and, when asked, block ids. */
export function stripNodeAttrs(node: DocNode, dropIds = false): DocNode {
  const copy: DocNode = { ...node };
  if (node.attrs) {
    const attrs: Record<string, unknown> = {};
    for (const [key, value] of Object.entries(node.attrs)) {
      if (value === null || value === undefined || VIEW_ATTRS.has(key) || (dropIds && key === 'id')) continue;
      attrs[key] = value;
    }
    if (Object.keys(attrs).length) copy.attrs = attrs;
    else delete copy.attrs;
  }
  if (node.content) copy.content = node.content.map((child) => stripNodeAttrs(child, dropIds));
  return copy;
}

// Store records are replaced, never changed in place, so an unchanged block keeps its object and
// its hash: the scheduler and the language bar hash every block many times a second.
const hashes = new WeakMap<DocNode, string>();

/** Identity of a block's source content, whatever its id and view marks. */
export function blockHash(block: DocNode): string {
  let hash = hashes.get(block);
  if (hash === undefined) {
    hash = fnv1aHash(canonicalJson(stripNodeAttrs(block, true)));
    hashes.set(block, hash);
  }
  return hash;
}

export function docBlocks(chapter: Pick<Chapter, 'content'>): DocNode[] {
  return chapter.content.content ?? [];
}

export function blockId(block: DocNode): string | null {
  const id = block.attrs?.id;
  return typeof id === 'string' && id !== '' ? id : null;
}

export function hasBlockIds(chapter: Pick<Chapter, 'content'>): boolean {
  return docBlocks(chapter).every((block) => blockId(block) !== null);
}

/** Gives every top-level block without an id a new one; the content is returned unchanged when none lacked one. */
export function ensureBlockIds(content: DocNode): { content: DocNode; changed: boolean } {
  const blocks = content.content ?? [];
  if (blocks.every((block) => blockId(block) !== null)) return { content, changed: false };
  const given = blocks.map((block) => (blockId(block) === null ? { ...block, attrs: { ...block.attrs, id: newId() } } : block));
  return { content: { ...content, content: given }, changed: true };
}

export type BlockState = 'missing' | 'ok' | 'outdated-auto' | 'manual' | 'manual-outdated';

export function blockState(block: DocNode, stored: BlockTranslation | undefined): BlockState {
  if (!stored) return 'missing';
  const current = stored.hash === blockHash(block);
  if (stored.manual) return current ? 'manual' : 'manual-outdated';
  return current ? 'ok' : 'outdated-auto';
}

const storedBlock = (chapter: Chapter, lang: string, block: DocNode): BlockTranslation | undefined => {
  const id = blockId(block);
  return id ? chapter.translations?.[lang]?.blocks[id] : undefined;
};

/** The blocks with an id that have no translation or a stale automatic one, in document order. */
export function blocksToTranslate(chapter: Chapter, lang: string): DocNode[] {
  return docBlocks(chapter).filter((block) => {
    if (blockId(block) === null) return false;
    const state = blockState(block, storedBlock(chapter, lang, block));
    return state === 'missing' || state === 'outdated-auto';
  });
}

const isBlank = (text: unknown): boolean => typeof text !== 'string' || text.trim() === '';

/** A chapter's title needs translating: it has text and no translation, or a stale automatic one. */
export function titleNeedsTranslation(chapter: Chapter, lang: string): boolean {
  if (isBlank(chapter.title)) return false;
  const stored = chapter.translations?.[lang];
  return !stored?.title || (!stored.titleManual && stored.titleHash !== fnv1aHash(chapter.title));
}

/** The thesis fields, in their order, whose translation is missing or stale and not corrected by hand. */
export function staleMetaFields(project: Project, lang: string): TranslatableMetaField[] {
  const fields = project.metaTranslations[lang] ?? {};
  return TRANSLATABLE_META_FIELDS.filter((field) => {
    const source = project.meta[field];
    if (isBlank(source)) return false;
    const stored = fields[field];
    return !stored || (!stored.manual && stored.hash !== fnv1aHash(source as string));
  });
}

const withAttrs = (node: DocNode, attrs: Record<string, unknown>): DocNode => ({ ...node, attrs: { ...node.attrs, ...attrs } });

/** The chapter in a language, block by block: the translation where there is one, else the source. */
export function translatedChapterContent(chapter: Chapter, lang: string, forView: boolean): DocNode {
  const stored = chapter.translations?.[lang]?.blocks ?? {};
  const out: DocNode[] = [];
  for (const block of docBlocks(chapter)) {
    const id = blockId(block);
    const translation = id ? stored[id] : undefined;
    if (translation) {
      if (!forView) {
        for (const node of translation.nodes) out.push(stripNodeAttrs(node));
        continue;
      }
      const outdated = translation.manual && translation.hash !== blockHash(block);
      translation.nodes.forEach((node, i) => out.push(withAttrs(node, i === 0 && outdated ? { srcBlock: id, outdated: true } : { srcBlock: id })));
    } else {
      out.push(forView ? withAttrs(block, { srcBlock: id, pending: true }) : stripNodeAttrs(block));
    }
  }
  if (out.length === 0) out.push({ type: 'paragraph' });
  return { ...chapter.content, content: out };
}

/** The project as read in one language; the reference language only gains docLang. */
export function projectInLanguage(project: Project, lang: string): Project {
  const meta = { ...project.meta, docLang: lang };
  if (lang === project.meta.languages.primary) return { ...project, meta };
  const fields = project.metaTranslations[lang] ?? {};
  for (const field of TRANSLATABLE_META_FIELDS) {
    const text = fields[field]?.text;
    if (text) meta[field] = text;
  }
  const chapters = project.chapters.map((chapter) => ({
    ...chapter,
    title: chapter.translations?.[lang]?.title || chapter.title,
    content: translatedChapterContent(chapter, lang, false),
  }));
  return { ...project, meta, chapters };
}

/** The translation language shown in the editor, or null for the primary language. */
export function shownLanguage(project: Pick<Project, 'meta'> | null | undefined, viewLang: string | null): string | null {
  if (!project || !viewLang) return null;
  return project.meta.languages.secondary.includes(viewLang) ? viewLang : null;
}

export interface TranslationStats {
  total: number;
  done: number;
  manual: number;
  outdated: number;
  pending: number;
}

/** How far a chapter's translation has come, block by block, its title counting as one more pending unit when untranslated or stale. */
export function chapterTranslationStats(chapter: Chapter, lang: string): TranslationStats {
  const stats: TranslationStats = { total: 0, done: 0, manual: 0, outdated: 0, pending: 0 };
  for (const block of docBlocks(chapter)) {
    stats.total++;
    const state = blockId(block) === null ? 'missing' : blockState(block, storedBlock(chapter, lang, block));
    if (state === 'missing' || state === 'outdated-auto') {
      stats.pending++;
      continue;
    }
    stats.done++;
    if (state === 'ok') continue;
    stats.manual++;
    if (state === 'manual-outdated') stats.outdated++;
  }
  if (titleNeedsTranslation(chapter, lang)) stats.pending++;
  return stats;
}

/** A share in whole percent that reads 100 only when everything is done: 999 of 1000 is 99. */
export function donePercent(done: number, total: number): number {
  if (total === 0 || done >= total) return 100;
  return Math.min(99, Math.round((100 * done) / total));
}

/** The translation's progress over the whole thesis, the chapters' stats summed. */
export function languageProgress(project: Pick<Project, 'chapters'>, lang: string): TranslationStats & { percent: number } {
  const sum: TranslationStats = { total: 0, done: 0, manual: 0, outdated: 0, pending: 0 };
  for (const chapter of project.chapters) {
    const stats = chapterTranslationStats(chapter, lang);
    sum.total += stats.total;
    sum.done += stats.done;
    sum.manual += stats.manual;
    sum.outdated += stats.outdated;
    sum.pending += stats.pending;
  }
  return { ...sum, percent: donePercent(sum.done, sum.total) };
}

/** 100 for the primary language; otherwise the translated share of all blocks, 100 without blocks. */
export function translationPercent(project: Pick<Project, 'meta' | 'chapters'>, lang: string): number {
  if (lang === project.meta.languages.primary) return 100;
  return languageProgress(project, lang).percent;
}
