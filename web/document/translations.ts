// Block model of the thesis translations: hashes of source blocks, the translated view
// of a chapter, and the project as read in one language.
import { TRANSLATABLE_META_FIELDS, type Chapter, type DocNode, type Project } from './project';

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

/** Identity of a block's source content, whatever its id and view marks. */
export function blockHash(block: DocNode): string {
  return fnv1aHash(canonicalJson(stripNodeAttrs(block, true)));
}

export function docBlocks(chapter: Pick<Chapter, 'content'>): DocNode[] {
  return chapter.content.content ?? [];
}

function blockId(block: DocNode): string | null {
  const id = block.attrs?.id;
  return typeof id === 'string' && id !== '' ? id : null;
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
export function shownLanguage(project: Project | null, viewLang: string | null): string | null {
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
  const stored = chapter.translations?.[lang];
  const stats: TranslationStats = { total: 0, done: 0, manual: 0, outdated: 0, pending: 0 };
  for (const block of docBlocks(chapter)) {
    stats.total++;
    const id = blockId(block);
    const translation = id ? stored?.blocks[id] : undefined;
    const current = translation !== undefined && translation.hash === blockHash(block);
    if (translation?.manual) {
      stats.done++;
      stats.manual++;
      if (!current) stats.outdated++;
    } else if (current) stats.done++;
    else stats.pending++;
  }
  const title = typeof chapter.title === 'string' ? chapter.title : '';
  if (title.trim() !== '' && (!stored?.title || (!stored.titleManual && stored.titleHash !== fnv1aHash(title)))) stats.pending++;
  return stats;
}

/** 100 for the primary language; otherwise the floor of the translated share of all blocks, 100 without blocks. */
export function translationPercent(project: Pick<Project, 'meta' | 'chapters'>, lang: string): number {
  if (lang === project.meta.languages.primary) return 100;
  let total = 0;
  let done = 0;
  for (const chapter of project.chapters) {
    const stats = chapterTranslationStats(chapter, lang);
    total += stats.total;
    done += stats.done;
  }
  return total === 0 ? 100 : Math.floor((100 * done) / total);
}
