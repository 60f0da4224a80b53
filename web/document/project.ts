// The thesis as one plain JSON record and its part records: their types only. Records are
// copied on every change, never mutated in place; newProject.ts makes them and
// normalizeProject.ts repairs what a file holds.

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
  /** Only on chapters the export preparation appends (transcripts printed in full); never stored. */
  appendix?: boolean;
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
  /** Google response ids the student deleted: later downloads leave them out (older files lack it). */
  deleted?: string[];
}

export interface ReportBlock {
  id: string;
  /** A column key of the survey's data. */
  key: string;
  /** "auto" or a chart kind. */
  chart: string;
  /** A statistics line for numeric columns. */
  stats: boolean;
  caption?: string;
  crossBy?: string;
}

export interface ReportFilter {
  key: string;
  /** The empty text stands for no answer, "__other" for any free other-answer. */
  values: string[];
}

export interface ReportStyle {
  palette: string;
  customColor: string;
  layout: 'full' | 'two' | 'compact';
  font: 'thesis' | 'sans';
  values: 'both' | 'pct' | 'count';
  sort: 'original' | 'desc';
  intro: boolean;
  frame: boolean;
}

/** A chart report of a survey. */
export interface SurveyReport {
  id: string;
  title: string;
  blocks: ReportBlock[];
  style: ReportStyle;
  filters: ReportFilter[];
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
