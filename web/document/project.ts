// The thesis as one plain JSON record, its part records and their defaults.
// Records are copied on every change, never mutated in place.
import { nanoid } from 'nanoid';
import { translate } from '../i18n';
import { docLabel } from './labels';
import { contentWords, countWords } from './text';

/* ---------- Editor documents ---------- */

export interface DocMark {
  type: string;
  attrs?: Record<string, unknown>;
}

/** A node of a chapter document in the editor's JSON form. */
export interface DocNode {
  type: string;
  attrs?: Record<string, unknown>;
  content?: DocNode[];
  marks?: DocMark[];
  text?: string;
}

/* ---------- Meta and layout ---------- */

export type CitationStyleId = 'umanistico' | 'chicago' | 'apa' | 'mla' | 'iso690';

export interface ThesisLanguages {
  primary: string;
  secondary: string[];
}

export interface TranslationSettings {
  auto: boolean;
  engine: string;
  reviser: string;
  combine: boolean;
}

export interface ProjectMeta {
  title: string;
  subtitle: string;
  author: string;
  studentId: string;
  university: string;
  department: string;
  degree: string;
  thesisType: string;
  supervisor: string;
  coSupervisor: string;
  academicYear: string;
  font: string;
  fontSize: number;
  lineHeight: number;
  citationStyle: CitationStyleId;
  bibliographyTitle: string;
  bibliographyMode: 'cited' | 'all';
  notesRestart: 'chapter' | 'continuous';
  qrCodes: 'footer' | 'appendix' | 'off';
  languages: ThesisLanguages;
  translation: TranslationSettings;
  dedication: string;
  acknowledgements: string;
  acknowledgementsPosition: 'start' | 'end';
  wordGoal: number;
  deadline: string;
  includeToc: boolean;
  reviewRequired?: boolean;
  supervisorEmail?: string;
  /** Only on the temporary per-language copy made for rendering and export; never stored. */
  docLang?: string;
}

export type PaperSize = 'A4' | 'Letter' | 'B5' | 'A5';

export interface PageLayout {
  headerLeft: string;
  headerCenter: string;
  headerRight: string;
  footerLeft: string;
  footerCenter: string;
  footerRight: string;
  hideOnChapterStart: boolean;
  mirrored: boolean;
  paper: PaperSize;
  marginTop: number;
  marginBottom: number;
  marginInner: number;
  marginOuter: number;
  paperMode: 'white' | 'temperature' | 'color';
  paperTemperature: number;
  paperColor: string;
  paperInExport: boolean;
}

/* ---------- Chapters and translations ---------- */

export interface BlockTranslation {
  nodes: DocNode[];
  hash: string;
  manual: boolean;
  engine: string;
  at: number;
}

export interface ChapterTranslation {
  title: string;
  titleHash: string;
  titleManual: boolean;
  blocks: Record<string, BlockTranslation>;
}

export interface ChapterApproval {
  status: 'sent' | 'approved';
  hash: string;
  code: string;
  sentAt: number;
  approvedBy?: string;
  approvedAt?: number;
}

export interface Chapter {
  id: string;
  title: string;
  numbered: boolean;
  content: DocNode;
  translations?: Record<string, ChapterTranslation>;
  approval?: ChapterApproval;
}

export interface MetaTranslation {
  text: string;
  hash: string;
  manual: boolean;
}

export const TRANSLATABLE_META_FIELDS = [
  'title', 'subtitle', 'thesisType', 'degree', 'department', 'dedication', 'acknowledgements', 'bibliographyTitle',
] as const;

export type TranslatableMetaField = (typeof TRANSLATABLE_META_FIELDS)[number];

/** language → field → translation */
export type MetaTranslations = Record<string, Partial<Record<TranslatableMetaField, MetaTranslation>>>;

/* ---------- Notes, resources, images, attachments, sources ---------- */

export interface Note {
  id: string;
  text: string;
  createdAt: number;
  used: boolean;
}

export interface LinkResource {
  id: string;
  title: string;
  url: string;
  note: string;
}

export interface ImageAsset {
  id: string;
  addedAt: number;
  name: string;
  src: string;
  width: number;
  height: number;
  license: string;
  author: string;
  sourceUrl: string;
  licenseUrl: string;
  licenseVerified: boolean;
}

export interface PageImage {
  src: string;
  w: number;
  h: number;
}

export interface Attachment {
  id: string;
  addedAt: number;
  name: string;
  pages: number;
  sha256: string;
  pageImages: (PageImage | null)[];
  pdf: string;
}

export type SourceType = 'book' | 'article' | 'chapter' | 'thesis' | 'web' | 'report' | 'other';

export interface Person {
  family: string;
  given: string;
}

export interface Source {
  id: string;
  createdAt: number;
  type: SourceType;
  authors: Person[];
  editors: Person[];
  title: string;
  container: string;
  publisher: string;
  place: string;
  year: string;
  volume: string;
  issue: string;
  pages: string;
  edition: string;
  doi: string;
  isbn: string;
  url: string;
  accessed: string;
  institution: string;
  note: string;
}

/* ---------- Surveys ---------- */

export type SurveyQuestionType =
  | 'radio' | 'checkbox' | 'dropdown' | 'short' | 'paragraph' | 'scale' | 'rating'
  | 'grid' | 'checkgrid' | 'date' | 'datetime' | 'time' | 'section' | 'text';

export interface SurveyQuestion {
  id: string;
  type: SurveyQuestionType;
  title: string;
  description: string;
  required: boolean;
  options: string[];
  other: boolean;
  shuffle: boolean;
  low: number;
  high: number;
  lowLabel: string;
  highLabel: string;
  ratingIcon: 'STAR' | 'HEART' | 'THUMB_UP';
  rows: string[];
}

export interface SurveyForm {
  formId: string;
  responderUri: string;
  account: string;
  publishedAt: number;
  questionMap: Record<string, string>;
  closedAt?: number;
}

export type SurveyColumnKind = 'meta' | 'text' | 'choice' | 'multi' | 'number' | 'date' | 'time';

export interface SurveyColumn {
  key: string;
  label: string;
  kind: SurveyColumnKind;
  questionId: string;
  options?: string[];
  other?: boolean;
  min?: number;
  max?: number;
}

export type SurveyValue = string | number | string[] | null;

export interface SurveyResponse {
  id: string;
  submittedAt: number;
  email?: string;
  values: Record<string, SurveyValue>;
  late?: boolean;
  excluded: boolean;
  edited?: boolean;
}

export interface SurveyData {
  columns: SurveyColumn[];
  rows: SurveyResponse[];
  fetchedAt: number;
}

/** A chart report of a survey; its own fields belong to the report engine. */
export interface SurveyReport {
  id: string;
  [key: string]: unknown;
}

export interface Survey {
  id: string;
  title: string;
  description: string;
  questions: SurveyQuestion[];
  anonymous: boolean;
  deadline: string | null;
  status: 'draft' | 'open' | 'closed';
  reports: SurveyReport[];
  createdAt: number;
  updatedAt: number;
  google?: SurveyForm;
  data?: SurveyData;
  resultsNotified?: boolean;
}

/* ---------- Transcripts ---------- */

export interface TranscriptSegment {
  start: number;
  end: number;
  text: string;
  speaker?: string;
}

export interface Transcript {
  id: string;
  createdAt: number;
  title: string;
  fileName: string;
  filePath?: string;
  sizeBytes: number;
  durationSec: number;
  language: string;
  engine: string;
  segments: TranscriptSegment[];
  speakers: Record<string, string>;
  content: DocNode;
  appendix: boolean;
  publicUrl?: string;
  driveFileId?: string;
  driveFileName?: string;
  cloudPath?: string;
}

/* ---------- Statistics, freeze, review ---------- */

export interface StatsBucket {
  /** active seconds */
  s: number;
  /** words added */
  a: number;
  /** words removed */
  r: number;
}

export interface ExportRecord {
  at: number;
  format: string;
  final: boolean;
}

export interface FreezeLogEntry {
  action: 'freeze' | 'unfreeze';
  at: number;
}

export interface LangStats {
  buckets: Record<string, StatsBucket>;
  daily: Record<string, number>;
}

export interface WritingStats extends LangStats {
  exports: ExportRecord[];
  finalAt: number | null;
  freezeLog: FreezeLogEntry[];
  byLang: Record<string, LangStats>;
}

export interface FreezeState {
  at: number;
  salt: string;
  pinHash: string;
}

export interface ReviewLogEntry {
  at: number;
  kind: string;
  detail: string;
}

/* ---------- The project ---------- */

export interface Project {
  version: number;
  id: string;
  meta: ProjectMeta;
  layout: PageLayout;
  chapters: Chapter[];
  notes: Note[];
  resources: LinkResource[];
  images: ImageAsset[];
  attachments: Attachment[];
  sources: Source[];
  surveys: Survey[];
  transcripts: Transcript[];
  stats: WritingStats;
  frozen: FreezeState | null;
  reviewLog?: ReviewLogEntry[];
  metaTranslations: MetaTranslations;
  createdAt: number;
  updatedAt: number;
}

/* ---------- Ids and dates ---------- */

/** 10 symbols of A-Z a-z 0-9 - _, each from the low 6 bits of one cryptographic random byte. */
export function newId(): string {
  return nanoid(10);
}

const pad2 = (n: number) => String(n).padStart(2, '0');

/** Local date YYYY-MM-DD. */
export function dayKey(date: Date = new Date()): string {
  return `${date.getFullYear()}-${pad2(date.getMonth() + 1)}-${pad2(date.getDate())}`;
}

/** Local hour YYYY-MM-DDTHH. */
export function hourKey(date: Date = new Date()): string {
  return `${dayKey(date)}T${pad2(date.getHours())}`;
}

/** The academic year a date falls in: it starts in September (2025/26). */
export function academicYearOf(date: Date): string {
  const start = date.getMonth() >= 8 ? date.getFullYear() : date.getFullYear() - 1;
  return `${start}/${String(start + 1).slice(-2)}`;
}

const APP_START = new Date();

/** The academic year of the day the front end started (not recomputed per thesis). */
export function currentAcademicYear(date: Date = APP_START): string {
  return academicYearOf(date);
}

/* ---------- Defaults ---------- */

export const DEFAULT_LANGUAGES: Readonly<ThesisLanguages> = Object.freeze({ primary: 'it', secondary: [] });

export const DEFAULT_TRANSLATION: Readonly<TranslationSettings> = Object.freeze({
  auto: true,
  engine: 'auto',
  reviser: 'off',
  combine: false,
});

export const DEFAULT_META: Readonly<ProjectMeta> = Object.freeze({
  title: '',
  subtitle: '',
  author: '',
  studentId: '',
  university: '',
  department: '',
  degree: '',
  thesisType: 'Tesi di laurea magistrale',
  supervisor: '',
  coSupervisor: '',
  academicYear: currentAcademicYear(),
  font: 'times',
  fontSize: 12,
  lineHeight: 1.5,
  citationStyle: 'umanistico',
  bibliographyTitle: 'Bibliografia',
  bibliographyMode: 'cited',
  notesRestart: 'chapter',
  qrCodes: 'footer',
  languages: DEFAULT_LANGUAGES,
  translation: DEFAULT_TRANSLATION,
  dedication: '',
  acknowledgements: '',
  acknowledgementsPosition: 'end',
  wordGoal: 30000,
  deadline: '',
  includeToc: true,
});

export const DEFAULT_LAYOUT: Readonly<PageLayout> = Object.freeze({
  headerLeft: '{titolo}',
  headerCenter: '',
  headerRight: '{capitolo}',
  footerLeft: '',
  footerCenter: '{pagina}',
  footerRight: '',
  hideOnChapterStart: true,
  mirrored: false,
  paper: 'A4',
  marginTop: 2.5,
  marginBottom: 2.5,
  marginInner: 3,
  marginOuter: 2.5,
  paperMode: 'white',
  paperTemperature: 5000,
  paperColor: '#FBF7EC',
  paperInExport: false,
});

export function emptyDoc(): DocNode {
  return { type: 'doc', content: [{ type: 'paragraph' }] };
}

export function emptyStats(): WritingStats {
  return { buckets: {}, daily: {}, exports: [], finalAt: null, freezeLog: [], byLang: {} };
}

export function newChapter(title: string, numbered = true, content: DocNode = emptyDoc()): Chapter {
  return { id: newId(), title, numbered, content };
}

function copyMeta(patch: Partial<ProjectMeta> = {}): ProjectMeta {
  return {
    ...DEFAULT_META,
    ...patch,
    languages: { ...DEFAULT_LANGUAGES, secondary: [...DEFAULT_LANGUAGES.secondary], ...patch.languages },
    translation: { ...DEFAULT_TRANSLATION, ...patch.translation },
  };
}

export function createProject(metaPatch: Partial<ProjectMeta> = {}): Project {
  const primary = metaPatch.languages?.primary ?? 'it';
  const meta = copyMeta({ bibliographyTitle: docLabel(primary, 'bibliography'), ...metaPatch });
  const now = Date.now();
  return {
    version: 1,
    id: newId(),
    meta,
    layout: { ...DEFAULT_LAYOUT },
    chapters: [
      newChapter(docLabel(primary, 'introduction'), false),
      newChapter(docLabel(primary, 'firstChapter'), true),
      newChapter(docLabel(primary, 'conclusions'), false),
    ],
    notes: [],
    resources: [],
    images: [],
    attachments: [],
    sources: [],
    surveys: [],
    transcripts: [],
    stats: emptyStats(),
    frozen: null,
    metaTranslations: {},
    createdAt: now,
    updatedAt: now,
  };
}

/* ---------- Repair on load ---------- */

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

// Renumbering and promotion read every translation's title and blocks.
function normalizeTranslation(raw: Loose): ChapterTranslation {
  return {
    ...raw,
    title: typeof raw.title === 'string' ? raw.title : '',
    blocks: recordEntries(raw.blocks, (block) => block as unknown as BlockTranslation),
  } as ChapterTranslation;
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

function normalizeChapter(chapter: Chapter): Chapter {
  const raw = chapter as unknown as Loose;
  const repaired: Loose = { ...raw };
  if (typeof raw.title !== 'string') repaired.title = '';
  if (typeof raw.numbered !== 'boolean') repaired.numbered = true;
  repaired.content = isNode(raw.content) ? repairNode(raw.content) : emptyDoc();
  if (isRecord(raw.translations)) repaired.translations = recordEntries(raw.translations, normalizeTranslation);
  else delete repaired.translations;
  if ('approval' in raw && !isRecord(raw.approval)) delete repaired.approval;
  return repaired as unknown as Chapter;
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

/**
 * Turns any parsed object into a project the store and the editor can work with.
 * Missing parts get their defaults, values of the wrong type are replaced, and every
 * key this version does not know is kept so that it survives a save.
 */
export function normalizeProject(loaded: unknown): Project {
  const raw = recordOr(loaded);
  const meta = normalizeMeta(raw.meta);
  const now = Date.now();
  const time = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : now);
  const chapters = keyedList<Chapter>(raw.chapters).map(normalizeChapter);
  if (chapters.length === 0) chapters.push(newChapter(translate('Nuovo capitolo')));
  return {
    ...raw,
    meta,
    layout: overlayTyped<PageLayout>(DEFAULT_LAYOUT, raw.layout),
    chapters,
    notes: keyedList<Note>(raw.notes),
    resources: keyedList<LinkResource>(raw.resources),
    images: keyedList<ImageAsset>(raw.images).map((image) => overlayTyped(IMAGE_FIELDS, image)),
    attachments: keyedList<Attachment>(raw.attachments).map(normalizeAttachment),
    sources: keyedList<Source>(raw.sources),
    surveys: keyedList<Survey>(raw.surveys),
    transcripts: keyedList<Transcript>(raw.transcripts),
    stats: normalizeStats(raw.stats),
    frozen: isRecord(raw.frozen) ? (raw.frozen as unknown as FreezeState) : null,
    reviewLog: Array.isArray(raw.reviewLog) ? (raw.reviewLog.filter(isRecord) as unknown as ReviewLogEntry[]) : [],
    metaTranslations: recordOr(raw.metaTranslations) as MetaTranslations,
    id: typeof raw.id === 'string' && raw.id !== '' ? raw.id : newId(),
    createdAt: time(raw.createdAt),
    updatedAt: time(raw.updatedAt),
  } as Project;
}

/* ---------- Statistics ---------- */

/** Adds the counters to the bucket of the current hour and, when given, sets today's total. */
export function addToStats<T extends LangStats>(stats: T, add: Partial<StatsBucket>, dailyTotal?: number, now = new Date()): T {
  const key = hourKey(now);
  const old = stats.buckets[key] ?? { s: 0, a: 0, r: 0 };
  const bucket = { s: old.s + (add.s ?? 0), a: old.a + (add.a ?? 0), r: old.r + (add.r ?? 0) };
  const next: T = { ...stats, buckets: { ...stats.buckets, [key]: bucket } };
  if (dailyTotal !== undefined) next.daily = { ...stats.daily, [dayKey(now)]: dailyTotal };
  return next;
}

/** Words of the chapter text plus words of the title. */
export function chapterWords(chapter: Pick<Chapter, 'title' | 'content'>): number {
  return contentWords(chapter.content) + countWords(chapter.title);
}

export function countProjectWords(chapters: readonly Chapter[]): number {
  return chapters.reduce((sum, chapter) => sum + chapterWords(chapter), 0);
}
