// New theses and chapters, their ids and their defaults.
import { nanoid } from 'nanoid';
import { docLabel } from './labels';
import type { Chapter, DocNode, PageLayout, Project, ProjectMeta, ThesisLanguages, TranslationSettings, WritingStats } from './project';

/** 10 symbols of A-Z a-z 0-9 - _, each from the low 6 bits of one cryptographic random byte. */
export function newId(): string {
  return nanoid(10);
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
