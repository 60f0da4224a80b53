// Repair on load: any parsed object becomes a project the store and the editor can work with.
import { translate } from '../i18n';
import { DEFAULT_LANGUAGES, DEFAULT_LAYOUT, DEFAULT_META, DEFAULT_TRANSLATION, emptyDoc, newChapter, newId } from './newProject';
import type { Attachment, BlockTranslation, Chapter, ChapterTranslation, DocNode, FreezeState, ImageAsset, LangStats, LinkResource, MetaTranslations, Note, PageImage, PageLayout, Project, ProjectMeta, ReviewLogEntry, Source, StatsBucket, Survey, Transcript, TranslationSettings, WritingStats } from './project';

type Loose = Record<string, unknown>;

function isRecord(value: unknown): value is Loose {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function recordOr(value: unknown): Loose {
  return isRecord(value) ? value : {};
}

/** The defaults overlaid by the loaded values that have the default's type; unknown keys are kept. */
function overlayTyped<T extends object>(defaults: Readonly<T>, loaded: unknown): T {
  const result: Loose = { ...recordOr(loaded) };
  for (const [key, fallback] of Object.entries(defaults)) {
    const value = result[key];
    const sameType =
      typeof value === typeof fallback && (typeof value !== 'number' || Number.isFinite(value)) && value !== null;
    if (!sameType) result[key] = fallback;
  }
  return result as T;
}

const IMAGE_FIELDS: Readonly<Omit<ImageAsset, 'id'>> = {
  addedAt: 0, name: '', src: '', width: 0, height: 0, license: '', author: '', sourceUrl: '', licenseUrl: '', licenseVerified: false,
};
const ATTACHMENT_FIELDS: Readonly<Omit<Attachment, 'id' | 'pageImages'>> = { addedAt: 0, name: '', pages: 0, sha256: '', pdf: '' };

const SURVEY_FIELDS: Readonly<Pick<Survey, 'title' | 'description' | 'anonymous' | 'createdAt' | 'updatedAt'>> = {
  title: '', description: '', anonymous: true, createdAt: 0, updatedAt: 0,
};
const SURVEY_STATUSES: readonly Survey['status'][] = ['draft', 'open', 'closed'];
const records = (value: unknown): Loose[] => (Array.isArray(value) ? value.filter(isRecord) : []);

/** Lists where lists are read, and responses with values: a hand-edited survey then shows its fallbacks. */
function normalizeSurvey(survey: Survey): Survey {
  const repaired = overlayTyped(SURVEY_FIELDS, survey) as Survey;
  repaired.status = SURVEY_STATUSES.includes(repaired.status) ? repaired.status : 'draft';
  repaired.deadline = typeof repaired.deadline === 'string' ? repaired.deadline : null;
  repaired.questions = records(repaired.questions) as unknown as Survey['questions'];
  repaired.reports = records(repaired.reports).map((report) => ({
    ...report,
    blocks: records(report.blocks),
    filters: records(report.filters).map((filter) => ({ ...filter, values: Array.isArray(filter.values) ? filter.values.map(String) : [] })),
    style: recordOr(report.style),
  })) as unknown as Survey['reports'];
  const data = survey.data as unknown;
  if (!isRecord(data) || !Array.isArray(data.columns) || !Array.isArray(data.rows)) delete repaired.data;
  else {
    const rows = records(data.rows).map((row) => ({ ...row, values: recordOr(row.values) }));
    repaired.data = { ...data, columns: records(data.columns), rows } as unknown as Survey['data'];
  }
  return repaired;
}

/** A page image without a usable address counts as missing; the page view shows it so. */
function normalizeAttachment(attachment: Attachment): Attachment {
  const repaired = overlayTyped(ATTACHMENT_FIELDS, attachment) as Attachment;
  const images: unknown = (attachment as unknown as Loose).pageImages;
  repaired.pageImages = Array.isArray(images)
    ? images.map((image) => (isRecord(image) && typeof image.src === 'string' ? overlayTyped<PageImage>({ src: '', w: 1, h: 1 }, image) : null))
    : [];
  return repaired;
}

function strings(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((v): v is string => typeof v === 'string') : [];
}

function normalizeMeta(loaded: unknown): ProjectMeta {
  const raw = recordOr(loaded);
  const meta = overlayTyped<ProjectMeta>(DEFAULT_META, raw);
  const languages = recordOr(raw.languages);
  meta.languages = {
    ...languages,
    primary: typeof languages.primary === 'string' && languages.primary ? languages.primary : DEFAULT_LANGUAGES.primary,
    secondary: strings(languages.secondary),
  };
  meta.translation = overlayTyped<TranslationSettings>(DEFAULT_TRANSLATION, raw.translation);
  if ('reviewRequired' in meta && typeof meta.reviewRequired !== 'boolean') meta.reviewRequired = false;
  if ('supervisorEmail' in meta && typeof meta.supervisorEmail !== 'string') meta.supervisorEmail = '';
  delete meta.docLang;
  return meta;
}

/** Keyed records: non-objects are dropped, a missing or repeated id is replaced so actions can find each one. */
function keyedList<T extends { id: string }>(value: unknown): T[] {
  if (!Array.isArray(value)) return [];
  const seen = new Set<string>();
  const result: T[] = [];
  for (const item of value) {
    if (!isRecord(item)) continue;
    let record = item as unknown as T;
    if (typeof record.id !== 'string' || record.id === '' || seen.has(record.id)) record = { ...record, id: newId() };
    seen.add(record.id);
    result.push(record);
  }
  return result;
}

/** The entries of a loaded map that are records, each passed through repair. */
function recordEntries<T>(value: unknown, repair: (entry: Loose) => T): Record<string, T> {
  return Object.fromEntries(
    Object.entries(recordOr(value)).flatMap(([key, entry]) => (isRecord(entry) ? [[key, repair(entry)]] : [])),
  );
}

// Renumbering, promotion, the translation view and the scheduler read every translation's
// title and blocks.
function normalizeTranslation(raw: Loose): ChapterTranslation {
  const blocks = Object.entries(recordEntries(raw.blocks, normalizeBlockTranslation)).filter(([, block]) => block !== null);
  return {
    ...raw,
    title: typeof raw.title === 'string' ? raw.title : '',
    titleHash: typeof raw.titleHash === 'string' ? raw.titleHash : '',
    titleManual: raw.titleManual === true,
    blocks: Object.fromEntries(blocks),
  } as ChapterTranslation;
}

/** A block translation with a list of sound nodes; without one it is dropped, and translated again. */
function normalizeBlockTranslation(raw: Loose): BlockTranslation | null {
  if (!Array.isArray(raw.nodes)) return null;
  return {
    ...raw,
    nodes: raw.nodes.filter(isNode).map(repairNode),
    hash: typeof raw.hash === 'string' ? raw.hash : '',
    manual: raw.manual === true,
    engine: typeof raw.engine === 'string' ? raw.engine : '',
    at: typeof raw.at === 'number' && Number.isFinite(raw.at) ? raw.at : 0,
  } as BlockTranslation;
}

/** Translated thesis fields: each a text with the hash of its source. */
function normalizeMetaTranslations(value: unknown): MetaTranslations {
  return recordEntries(value, (fields) =>
    Object.fromEntries(
      Object.entries(fields).flatMap(([field, entry]) =>
        isRecord(entry) && typeof entry.text === 'string'
          ? [[field, { ...entry, hash: typeof entry.hash === 'string' ? entry.hash : '', manual: entry.manual === true }]]
          : [],
      ),
    ),
  ) as MetaTranslations;
}

const isNode = (value: unknown): value is DocNode => isRecord(value) && typeof value.type === 'string';

/**
 * The node without children that are not nodes and without a content that is not a list:
 * every walk over a document (counts, outline, notes, the editor) relies on that shape.
 * A sound node is returned as it is.
 */
function repairNode(node: DocNode): DocNode {
  const content: unknown = node.content;
  if (content === undefined) return node;
  if (!Array.isArray(content)) {
    const rest: DocNode = { ...node };
    delete rest.content;
    return rest;
  }
  let changed = false;
  const kept: DocNode[] = [];
  for (const child of content) {
    if (!isNode(child)) {
      changed = true;
      continue;
    }
    const sound = repairNode(child);
    if (sound !== child) changed = true;
    kept.push(sound);
  }
  return changed ? { ...node, content: kept } : node;
}

/** The node types of the chapter schema that stand inside a line, never among blocks. */
export const INLINE_NODE_TYPES: ReadonlySet<string> = new Set(['text', 'hardBreak', 'anchor', 'xref', 'cite', 'footnote']);

/** Blocks with each run of inline nodes among them wrapped in a paragraph. */
export function wrapInlineRuns(nodes: DocNode[], isInline: (node: DocNode) => boolean): DocNode[] {
  const blocks: DocNode[] = [];
  let line: DocNode[] | null = null;
  for (const node of nodes) {
    if (!isInline(node)) {
      blocks.push(node);
      line = null;
    } else if (line) {
      line.push(node);
    } else {
      line = [node];
      blocks.push({ type: 'paragraph', content: line });
    }
  }
  return blocks;
}

/** A document whose top level holds inline content (a damaged file) gets it wrapped, as the schema requires. */
function wrapInlineAtTop(doc: DocNode): DocNode {
  const isInline = (node: DocNode) => INLINE_NODE_TYPES.has(node.type);
  const content = doc.content ?? [];
  return content.some(isInline) ? { ...doc, content: wrapInlineRuns(content, isInline) } : doc;
}

/** Paragraphs of a plain text, one per line. */
function textDoc(text: string): DocNode {
  const lines = text.split(/\r?\n/).filter((line) => line.trim() !== '');
  if (lines.length === 0) return emptyDoc();
  return { type: 'doc', content: lines.map((line) => ({ type: 'paragraph', content: [{ type: 'text', text: line }] })) };
}

/** The chapter document of a loaded content: a node as it is, a list of nodes or a text kept as such. */
function chapterContent(content: unknown, repairs: Repairs): DocNode {
  if (isNode(content)) {
    const sound = wrapInlineAtTop(repairNode(content));
    if (sound !== content) repairs.count++;
    return sound;
  }
  if (content !== undefined) repairs.count++;
  if (typeof content === 'string') return textDoc(content);
  if (Array.isArray(content) && content.some(isNode)) return wrapInlineAtTop(repairNode({ type: 'doc', content: content as DocNode[] }));
  return emptyDoc();
}

function normalizeChapter(chapter: Chapter, repairs: Repairs): Chapter {
  const raw = chapter as unknown as Loose;
  const repaired: Loose = { ...raw };
  if (typeof raw.title !== 'string') repaired.title = '';
  if (typeof raw.numbered !== 'boolean') repaired.numbered = true;
  repaired.content = chapterContent(raw.content, repairs);
  if (isRecord(raw.translations)) repaired.translations = recordEntries(raw.translations, normalizeTranslation);
  else delete repaired.translations;
  if ('approval' in raw && !isRecord(raw.approval)) delete repaired.approval;
  return repaired as unknown as Chapter;
}

/**
 * The chapters of a loaded list. A chapter that is only a text (a damaged or hand-made file)
 * keeps its text as paragraphs; entries with no text at all are dropped.
 */
function normalizeChapters(value: unknown, repairs: Repairs): Chapter[] {
  const list = Array.isArray(value) ? value : [];
  const records = list.map((item) => {
    if (isRecord(item)) return item;
    if (typeof item === 'string' && item.trim()) return { title: translate('Nuovo capitolo'), content: item };
    repairs.count++;
    return null;
  });
  const chapters = keyedList<Chapter>(records).map((chapter) => normalizeChapter(chapter, repairs));
  if (chapters.length === 0) {
    if (list.length === 0) repairs.count++;
    chapters.push(newChapter(translate('Nuovo capitolo')));
  }
  return chapters;
}

const EMPTY_BUCKET: Readonly<StatsBucket> = Object.freeze({ s: 0, a: 0, r: 0 });

/** A bucket that is not a record becomes an empty one; counters that are not numbers start at zero. */
function normalizeBuckets(value: unknown): Record<string, StatsBucket> {
  return Object.fromEntries(
    Object.entries(recordOr(value)).map(([key, bucket]) => [key, overlayTyped<StatsBucket>(EMPTY_BUCKET, bucket)]),
  );
}

function normalizeLangStats(value: unknown): LangStats {
  const raw = recordOr(value);
  return { ...raw, buckets: normalizeBuckets(raw.buckets), daily: recordOr(raw.daily) } as LangStats;
}

function normalizeStats(value: unknown): WritingStats {
  const raw = recordOr(value);
  const byLang = Object.fromEntries(
    Object.entries(recordOr(raw.byLang)).map(([lang, stats]) => [lang, normalizeLangStats(stats)]),
  );
  return {
    ...raw,
    buckets: normalizeBuckets(raw.buckets),
    daily: recordOr(raw.daily) as WritingStats['daily'],
    exports: Array.isArray(raw.exports) ? raw.exports.filter(isRecord) : [],
    finalAt: typeof raw.finalAt === 'number' ? raw.finalAt : null,
    freezeLog: Array.isArray(raw.freezeLog) ? raw.freezeLog.filter(isRecord) : [],
    byLang,
  } as unknown as WritingStats;
}

/** What the chapters of a file needed to be readable. */
interface Repairs {
  count: number;
}

export interface ReadProject {
  project: Project;
  /** Part of the chapters had to be mended: the student should look before saving over the file. */
  repaired: boolean;
}

/**
 * Turns any parsed object into a project the store and the editor can work with.
 * Missing parts get their defaults, values of the wrong type are replaced, and every
 * key this version does not know is kept so that it survives a save. Every text that
 * can be read is kept.
 */
export function readProject(loaded: unknown): ReadProject {
  const repairs: Repairs = { count: 0 };
  const raw = recordOr(loaded);
  const meta = normalizeMeta(raw.meta);
  const now = Date.now();
  const time = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : now);
  const chapters = normalizeChapters(raw.chapters, repairs);
  const project = {
    ...raw,
    meta,
    layout: overlayTyped<PageLayout>(DEFAULT_LAYOUT, raw.layout),
    chapters,
    notes: keyedList<Note>(raw.notes),
    resources: keyedList<LinkResource>(raw.resources),
    images: keyedList<ImageAsset>(raw.images).map((image) => overlayTyped(IMAGE_FIELDS, image)),
    attachments: keyedList<Attachment>(raw.attachments).map(normalizeAttachment),
    sources: keyedList<Source>(raw.sources),
    surveys: keyedList<Survey>(raw.surveys).map(normalizeSurvey),
    transcripts: keyedList<Transcript>(raw.transcripts),
    stats: normalizeStats(raw.stats),
    frozen: isRecord(raw.frozen) ? (raw.frozen as unknown as FreezeState) : null,
    reviewLog: Array.isArray(raw.reviewLog) ? (raw.reviewLog.filter(isRecord) as unknown as ReviewLogEntry[]) : [],
    metaTranslations: normalizeMetaTranslations(raw.metaTranslations),
    id: typeof raw.id === 'string' && raw.id !== '' ? raw.id : newId(),
    createdAt: time(raw.createdAt),
    updatedAt: time(raw.updatedAt),
  } as Project;
  return { project, repaired: repairs.count > 0 };
}

export function normalizeProject(loaded: unknown): Project {
  return readProject(loaded).project;
}
