// The central store: the open thesis, its derived outline and notes index, and the view state.
// Every change to the project goes through an action here; records are replaced, never mutated.
import { create } from 'zustand';
import { translate } from '../i18n';
import type { NotesIndex } from '../export/notes';
import {
  blockHash,
  fnv1aHash,
  notesIndexFor,
  translatedChapterContent,
  type TranslationStatus,
} from '../language/translationModel';
import type { CryptoState } from './envelope';
import { chapterNumbers, renumberChapterTitles } from './numbering';
import {
  addToStats,
  countProjectWords,
  dayKey,
  newChapter,
  newId,
  normalizeProject,
  TRANSLATABLE_META_FIELDS,
  type Attachment,
  type BlockTranslation,
  type Chapter,
  type ChapterTranslation,
  type DocNode,
  type FreezeState,
  type ImageAsset,
  type LinkResource,
  type MetaTranslation,
  type MetaTranslations,
  type Note,
  type PageLayout,
  type Project,
  type ProjectMeta,
  type ReviewLogEntry,
  type Source,
  type StatsBucket,
  type Survey,
  type ThesisLanguages,
  type TranslatableMetaField,
  type TranslationSettings,
  type Transcript,
} from './project';
import { buildOutline, contentWords, EMPTY_OUTLINE, walkNodes, type Outline } from './text';

export type PanelId = 'notes' | 'resources' | 'images' | 'links' | 'sources' | 'assistant';

export type DialogId =
  | 'settings' | 'translationHelp' | 'appSettings' | 'export' | 'review' | 'imageImport' | 'imageEdit' | 'xref'
  | 'link' | 'video' | 'cite' | 'source' | 'stats' | 'typography' | 'unfreeze' | 'print' | 'quiz' | 'defense'
  | 'pdfImport' | 'surveys' | 'transcripts' | 'messaging';

export type ToastKind = 'ok' | 'warn' | 'error';

export interface ToastMessage {
  text: string;
  kind: ToastKind;
  at: number;
}

export interface DialogContext {
  tab?: string;
  imageId?: string;
  citeId?: string | null;
  sourceId?: string | null;
  surveyId?: string | null;
  transcriptId?: string | null;
}

export interface MeasuredPages {
  pages: number;
  words: number;
}

export const EMPTY_NOTES_INDEX: NotesIndex = {
  numbers: new Map(),
  byChapter: new Map(),
  inline: new Map(),
  cited: new Set(),
  citeCount: new Map(),
  noteStyle: true,
};

export const MAX_SECONDARY_LANGUAGES = 9;
const FROZEN_WARNING_INTERVAL_MS = 4000;

interface AppStateSlices {
  project: Project | null;
  filePath: string | null;
  crypto: CryptoState | null;
  dirty: boolean;
  lastSavedAt: number | null;
  currentChapterId: string | null;
  outline: Outline;
  notesIndex: NotesIndex;
  viewLang: string | null;
  translationStatus: Record<string, TranslationStatus>;
  editingCiteId: string | null;
  editingSourceId: string | null;
  panel: PanelId | null;
  dialog: DialogId | null;
  settingsTab: string;
  editingImageId: string | null;
  openSurveyId: string | null;
  openTranscriptId: string | null;
  scrollTarget: string | null;
  focusMode: boolean;
  toast: ToastMessage | null;
  measuredPages: Record<string, MeasuredPages>;
}

type Patch<T> = Partial<T>;

export interface AppActions {
  updateMeta(patch: Patch<ProjectMeta>): void;
  updateLayout(patch: Patch<PageLayout>): void;
  addChapter(afterId?: string | null, chapter?: Chapter): string;
  addChapters(chapters: Chapter[]): void;
  removeChapter(id: string): void;
  updateChapter(id: string, patch: Patch<Chapter>): void;
  moveChapter(fromIndex: number, toIndex: number): void;
  /** False when the thesis refused the note (frozen). */
  addNote(text: string): boolean;
  updateNote(id: string, patch: Patch<Note>): void;
  removeNote(id: string): void;
  /** False when the thesis refused the resource (frozen). */
  addResource(fields: Omit<LinkResource, 'id'>): boolean;
  updateResource(id: string, patch: Patch<LinkResource>): void;
  removeResource(id: string): void;
  addImage(fields: Omit<ImageAsset, 'id' | 'addedAt'>): ImageAsset | null;
  updateImage(id: string, patch: Patch<ImageAsset>): void;
  removeImage(id: string): void;
  addAttachment(fields: Omit<Attachment, 'id' | 'addedAt'>): Attachment | null;
  recordActiveTime(seconds: number): void;
  recordExport(format: string, final: boolean): void;
  freeze(state: FreezeState): void;
  unfreeze(): void;
  setLanguages(languages: ThesisLanguages): void;
  promoteLanguage(language: string): void;
  updateTranslationSettings(patch: Patch<TranslationSettings>): void;
  setBlockTranslations(chapterId: string, language: string, blocks: Record<string, BlockTranslation | null>): void;
  setTitleTranslation(chapterId: string, language: string, title: string, titleHash: string, titleManual: boolean): void;
  setFieldTranslation(language: string, field: TranslatableMetaField, translation: MetaTranslation): void;
  recordLangActivity(language: string, add: Patch<StatsBucket>, dailyTotal?: number): void;
  addSurvey(survey: Survey): void;
  updateSurvey(id: string, patch: Patch<Survey> | ((survey: Survey) => Survey), allowWhileFrozen?: boolean): void;
  removeSurvey(id: string): void;
  addTranscript(transcript: Transcript): void;
  updateTranscript(id: string, patch: Patch<Transcript>): void;
  removeTranscript(id: string): void;
  addSource(fields: Omit<Source, 'id' | 'createdAt'>): Source | null;
  addSources(list: Omit<Source, 'id' | 'createdAt'>[]): number;
  updateSource(id: string, patch: Patch<Source>): void;
  removeSource(id: string): void;

  load(project: unknown, path: string | null): void;
  close(): void;
  setFilePath(path: string | null): void;
  setCrypto(crypto: CryptoState | null): void;
  markSaved(): void;
  /** The thesis holds what no file holds (a recovered copy of a thesis never saved). */
  markUnsaved(): void;
  setReviewLog(list: ReviewLogEntry[]): void;
  setMeasuredPages(pages: Record<string, MeasuredPages>): void;
  selectChapter(id: string | null): void;
  setViewLang(language: string | null): void;
  setTranslationStatus(language: string, status: TranslationStatus): void;
  setPanel(id: PanelId | null): void;
  openDialog(id: DialogId, context?: DialogContext): void;
  closeDialog(): void;
  navigateTo(targetId: string): void;
  clearScrollTarget(): void;
  toggleFocus(): void;
  notify(text: string, kind?: ToastKind): void;
}

export type AppState = AppStateSlices & AppActions;

const CLOSED: Pick<
  AppStateSlices,
  'project' | 'filePath' | 'crypto' | 'currentChapterId' | 'dirty' | 'outline' | 'notesIndex' | 'panel' | 'dialog'
> = {
  project: null,
  filePath: null,
  crypto: null,
  currentChapterId: null,
  dirty: false,
  outline: EMPTY_OUTLINE,
  notesIndex: EMPTY_NOTES_INDEX,
  panel: null,
  dialog: null,
};

/** What a project action may do while the thesis is frozen for the print shop. */
type WhileFrozen = 'refuse' | 'allow' | 'ignore';

// Over all actions: the first refusal always warns, later ones at most every 4 s.
let lastFrozenWarningAt = Number.NEGATIVE_INFINITY;

/* ---------- Pure helpers over records ---------- */

function replaceById<T extends { id: string }>(list: readonly T[], id: string, update: (item: T) => T): T[] {
  const index = list.findIndex((item) => item.id === id);
  if (index < 0) return list as T[];
  const next = list.slice();
  next[index] = update(list[index]);
  return next;
}

const mergeById = <T extends { id: string }>(list: readonly T[], id: string, patch: Partial<T>) =>
  replaceById(list, id, (item) => ({ ...item, ...patch }));

function withoutId<T extends { id: string }>(list: readonly T[], id: string): T[] {
  return list.some((item) => item.id === id) ? list.filter((item) => item.id !== id) : (list as T[]);
}

function renumbered(project: Project, chapters: Chapter[]): Project {
  const old = chapterNumbers(project.chapters);
  return { ...project, chapters: renumberChapterTitles(chapters, old, project.meta.languages.primary) };
}

/** Words added or removed by a new chapter document, into the current hour and today's total. */
function withWordBookkeeping(project: Project, before: Chapter, after: Chapter): Project {
  const diff = contentWords(after.content) - contentWords(before.content);
  if (diff === 0) return project;
  const added = diff > 0 ? { a: diff } : { r: -diff };
  return { ...project, stats: addToStats(project.stats, added, countProjectWords(project.chapters)) };
}

/** Lower-cased DOI, else ISBN, else title and year; a source without title has no key and is never merged. */
function sourceKey(source: Partial<Source>): string | null {
  const doi = source.doi?.trim().toLowerCase();
  if (doi) return `doi:${doi}`;
  const isbn = source.isbn?.trim().toLowerCase();
  if (isbn) return `isbn:${isbn}`;
  const title = source.title?.trim().toLowerCase();
  if (!title) return null;
  return `${title}|${source.year?.trim().toLowerCase() ?? ''}`;
}

function ensureTranslation(chapter: Chapter, language: string): ChapterTranslation {
  return chapter.translations?.[language] ?? { title: '', titleHash: '', titleManual: false, blocks: {} };
}

function withTranslation(chapter: Chapter, language: string, translation: ChapterTranslation): Chapter {
  return { ...chapter, translations: { ...chapter.translations, [language]: translation } };
}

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

function promoted(project: Project, language: string): Project {
  const oldPrimary = project.meta.languages.primary;
  if (language === oldPrimary || !project.meta.languages.secondary.includes(language)) return project;
  const now = Date.now();
  return {
    ...project,
    ...promotedMeta(project, language, oldPrimary),
    chapters: project.chapters.map((chapter) => promotedChapter(chapter, language, oldPrimary, now)),
  };
}

// What the notes of one chapter document depend on, remembered per (immutable) document.
const noteSignatures = new WeakMap<DocNode, string>();

function noteSignature(content: DocNode): string {
  let signature = noteSignatures.get(content);
  if (signature === undefined) {
    const parts: unknown[] = [];
    walkNodes(content, (node) => {
      if (node.type === 'footnote' || node.type === 'cite') {
        const { id, text, sourceId, locator } = node.attrs ?? {};
        if (typeof id === 'string' && id) parts.push(node.type, id, text, sourceId, locator);
      }
    });
    signature = JSON.stringify(parts);
    noteSignatures.set(content, signature);
  }
  return signature;
}

/** True when the notes index of `next` is the one of `prev`: a keystroke elsewhere renumbers nothing. */
function sameNoteInputs(prev: Project, next: Project): boolean {
  const a = prev.meta;
  const b = next.meta;
  if (
    prev.sources !== next.sources || a.citationStyle !== b.citationStyle || a.notesRestart !== b.notesRestart ||
    a.languages.primary !== b.languages.primary || prev.chapters.length !== next.chapters.length
  ) {
    return false;
  }
  return prev.chapters.every((chapter, i) => {
    const other = next.chapters[i];
    return chapter.id === other.id &&
      (chapter.content === other.content || noteSignature(chapter.content) === noteSignature(other.content));
  });
}

function cleanLanguages({ primary, secondary }: ThesisLanguages): ThesisLanguages {
  const kept: string[] = [];
  for (const code of secondary) {
    if (code && code !== primary && !kept.includes(code)) kept.push(code);
  }
  return { primary, secondary: kept.slice(0, MAX_SECONDARY_LANGUAGES) };
}

/* ---------- The store ---------- */

export const useAppStore = create<AppState>()((set, get) => {
  function warnFrozen() {
    const now = Date.now();
    // A clock set back must not silence the warning.
    if (now >= lastFrozenWarningAt && now - lastFrozenWarningAt < FROZEN_WARNING_INTERVAL_MS) return;
    lastFrozenWarningAt = now;
    get().notify(translate('La tesi è congelata per la tipografia: per modificarla serve il codice di sblocco.'), 'warn');
  }

  /** Applies a change to the open project; false when there is none or the freeze refused it. */
  function mutateProject(change: (project: Project) => Project, structural = true, whileFrozen: WhileFrozen = 'refuse'): boolean {
    const { project, viewLang } = get();
    if (!project) return false;
    if (project.frozen && whileFrozen !== 'allow') {
      if (whileFrozen === 'refuse') warnFrozen();
      return false;
    }
    const next = { ...change(project), updatedAt: Date.now() };
    if (structural) {
      set({
        project: next,
        dirty: true,
        outline: buildOutline(next.chapters, next.meta.languages.primary),
        notesIndex: viewLang === null && sameNoteInputs(project, next) ? get().notesIndex : notesIndexFor(next, viewLang),
      });
    } else {
      set({ project: next, dirty: true });
    }
    return true;
  }

  const mutateList = <K extends 'notes' | 'resources' | 'images' | 'sources' | 'surveys' | 'transcripts'>(
    key: K,
    update: (list: Project[K]) => Project[K],
    structural = false,
    whileFrozen: WhileFrozen = 'refuse',
  ) => mutateProject((p) => ({ ...p, [key]: update(p[key]) }), structural, whileFrozen);

  const mutateChapter = (chapterId: string, update: (chapter: Chapter) => Chapter) =>
    mutateProject((p) => ({ ...p, chapters: replaceById(p.chapters, chapterId, update) }), false);

  return {
    project: null,
    filePath: null,
    crypto: null,
    dirty: false,
    lastSavedAt: null,
    currentChapterId: null,
    outline: EMPTY_OUTLINE,
    notesIndex: EMPTY_NOTES_INDEX,
    viewLang: null,
    translationStatus: {},
    editingCiteId: null,
    editingSourceId: null,
    panel: null,
    dialog: null,
    settingsTab: 'tesi',
    editingImageId: null,
    openSurveyId: null,
    openTranscriptId: null,
    scrollTarget: null,
    focusMode: false,
    toast: null,
    measuredPages: {},

    updateMeta(patch) {
      const structural = 'citationStyle' in patch || 'notesRestart' in patch || 'bibliographyMode' in patch;
      mutateProject((p) => ({ ...p, meta: { ...p.meta, ...patch } }), structural);
    },

    updateLayout(patch) {
      mutateProject((p) => ({ ...p, layout: { ...p.layout, ...patch } }), false);
    },

    addChapter(afterId, chapter) {
      const added = chapter ?? newChapter(translate('Nuovo capitolo'));
      const accepted = mutateProject((p) => {
        const after = afterId ? p.chapters.findIndex((c) => c.id === afterId) : -1;
        const at = after >= 0 ? after + 1 : p.chapters.length;
        return renumbered(p, [...p.chapters.slice(0, at), added, ...p.chapters.slice(at)]);
      });
      if (!accepted) return get().currentChapterId ?? '';
      set({ currentChapterId: added.id });
      return added.id;
    },

    addChapters(chapters) {
      if (chapters.length === 0) return;
      if (mutateProject((p) => ({ ...p, chapters: [...p.chapters, ...chapters] }))) {
        set({ currentChapterId: chapters[0].id });
      }
    },

    removeChapter(id) {
      const { project, currentChapterId } = get();
      if (!project || project.chapters.length <= 1) return;
      const index = project.chapters.findIndex((c) => c.id === id);
      const accepted = mutateProject((p) => renumbered(p, withoutId(p.chapters, id)));
      if (accepted && index >= 0 && currentChapterId === id) {
        const chapters = get().project!.chapters;
        set({ currentChapterId: chapters[Math.max(0, index - 1)].id });
      }
    },

    updateChapter(id, patch) {
      mutateProject((p) => {
        const before = p.chapters.find((c) => c.id === id);
        if (!before) return p;
        const after = { ...before, ...patch };
        const chapters = replaceById(p.chapters, id, () => after);
        let next = 'numbered' in patch ? renumbered(p, chapters) : { ...p, chapters };
        if ('content' in patch) next = withWordBookkeeping(next, before, after);
        return next;
      });
    },

    moveChapter(fromIndex, toIndex) {
      mutateProject((p) => {
        if (fromIndex < 0 || fromIndex >= p.chapters.length) return p;
        const chapters = p.chapters.slice();
        const [moved] = chapters.splice(fromIndex, 1);
        chapters.splice(Math.max(0, Math.min(toIndex, chapters.length)), 0, moved);
        return renumbered(p, chapters);
      });
    },

    addNote(text) {
      const note: Note = { id: newId(), text, createdAt: Date.now(), used: false };
      return mutateList('notes', (notes) => [note, ...notes]);
    },
    updateNote(id, patch) {
      mutateList('notes', (notes) => mergeById(notes, id, patch));
    },
    removeNote(id) {
      mutateList('notes', (notes) => withoutId(notes, id));
    },

    addResource(fields) {
      const resource: LinkResource = { id: newId(), ...fields };
      return mutateList('resources', (resources) => [resource, ...resources]);
    },
    updateResource(id, patch) {
      mutateList('resources', (resources) => mergeById(resources, id, patch));
    },
    removeResource(id) {
      mutateList('resources', (resources) => withoutId(resources, id));
    },

    addImage(fields) {
      const image: ImageAsset = { id: newId(), addedAt: Date.now(), ...fields };
      return mutateList('images', (images) => [image, ...images]) ? image : null;
    },
    updateImage(id, patch) {
      mutateList('images', (images) => mergeById(images, id, patch));
    },
    removeImage(id) {
      mutateList('images', (images) => withoutId(images, id));
    },

    addAttachment(fields) {
      const attachment: Attachment = { id: newId(), addedAt: Date.now(), ...fields };
      const accepted = mutateProject((p) => ({ ...p, attachments: [...p.attachments, attachment] }), false);
      return accepted ? attachment : null;
    },

    recordActiveTime(seconds) {
      mutateProject(
        (p) => {
          const total = p.stats.daily[dayKey()] === undefined ? countProjectWords(p.chapters) : undefined;
          return { ...p, stats: addToStats(p.stats, { s: seconds }, total) };
        },
        false,
        'ignore',
      );
    },

    recordExport(format, final) {
      mutateProject(
        (p) => {
          const at = Date.now();
          const exports = [...p.stats.exports, { at, format, final }];
          return { ...p, stats: { ...p.stats, exports, finalAt: final ? at : p.stats.finalAt } };
        },
        false,
        'allow',
      );
    },

    freeze(state) {
      mutateProject(
        (p) => ({
          ...p,
          frozen: state,
          stats: {
            ...p.stats,
            finalAt: state.at,
            exports: [...p.stats.exports, { at: state.at, format: 'tipografia', final: true }],
            freezeLog: [...p.stats.freezeLog, { action: 'freeze', at: state.at }],
          },
        }),
        false,
      );
    },

    unfreeze() {
      mutateProject(
        (p) => ({
          ...p,
          frozen: null,
          stats: { ...p.stats, freezeLog: [...p.stats.freezeLog, { action: 'unfreeze', at: Date.now() }] },
        }),
        false,
        'allow',
      );
    },

    setLanguages(languages) {
      mutateProject((p) => ({ ...p, meta: { ...p.meta, languages: cleanLanguages(languages) } }), false);
    },

    promoteLanguage(language) {
      const accepted = mutateProject((p) => promoted(p, language));
      // The promoted language is now the reference text, which has no translation view.
      if (accepted && get().viewLang === language && get().project?.meta.languages.primary === language) {
        get().setViewLang(null);
      }
    },

    updateTranslationSettings(patch) {
      mutateProject((p) => ({ ...p, meta: { ...p.meta, translation: { ...p.meta.translation, ...patch } } }), false);
    },

    setBlockTranslations(chapterId, language, blocks) {
      mutateChapter(chapterId, (chapter) => {
        const translation = ensureTranslation(chapter, language);
        const next = { ...translation.blocks };
        for (const [id, block] of Object.entries(blocks)) {
          if (block === null) delete next[id];
          else next[id] = block;
        }
        return withTranslation(chapter, language, { ...translation, blocks: next });
      });
    },

    setTitleTranslation(chapterId, language, title, titleHash, titleManual) {
      mutateChapter(chapterId, (chapter) =>
        withTranslation(chapter, language, { ...ensureTranslation(chapter, language), title, titleHash, titleManual }),
      );
    },

    setFieldTranslation(language, field, translation) {
      mutateProject(
        (p) => ({
          ...p,
          metaTranslations: { ...p.metaTranslations, [language]: { ...p.metaTranslations[language], [field]: translation } },
        }),
        false,
      );
    },

    recordLangActivity(language, add, dailyTotal) {
      mutateProject(
        (p) => {
          const current = p.stats.byLang[language] ?? { buckets: {}, daily: {} };
          const byLang = { ...p.stats.byLang, [language]: addToStats(current, add, dailyTotal) };
          return { ...p, stats: { ...p.stats, byLang } };
        },
        false,
        'ignore',
      );
    },

    addSurvey(survey) {
      mutateList('surveys', (surveys) => [...surveys, survey]);
    },
    updateSurvey(id, patch, allowWhileFrozen = false) {
      mutateList(
        'surveys',
        (surveys) =>
          replaceById(surveys, id, (survey) => ({
            ...(typeof patch === 'function' ? patch(survey) : { ...survey, ...patch }),
            updatedAt: Date.now(),
          })),
        false,
        allowWhileFrozen ? 'allow' : 'refuse',
      );
    },
    removeSurvey(id) {
      mutateList('surveys', (surveys) => withoutId(surveys, id));
    },

    addTranscript(transcript) {
      mutateList('transcripts', (transcripts) => [...transcripts, transcript], false, 'allow');
    },
    updateTranscript(id, patch) {
      // What is printed (an appendix and its link) is part of the frozen thesis.
      const touchesPrint = 'appendix' in patch || 'publicUrl' in patch;
      mutateList('transcripts', (transcripts) => mergeById(transcripts, id, patch), false, touchesPrint ? 'refuse' : 'allow');
    },
    removeTranscript(id) {
      mutateList('transcripts', (transcripts) => withoutId(transcripts, id), false, 'allow');
    },

    addSource(fields) {
      const source: Source = { ...fields, id: newId(), createdAt: Date.now() };
      return mutateList('sources', (sources) => [source, ...sources], true) ? source : null;
    },

    addSources(list) {
      let added = 0;
      mutateList(
        'sources',
        (sources) => {
          const keys = new Set(sources.map(sourceKey).filter((key) => key !== null));
          const fresh: Source[] = [];
          const now = Date.now();
          for (const fields of list) {
            const key = sourceKey(fields);
            if (key !== null) {
              if (keys.has(key)) continue;
              keys.add(key);
            }
            fresh.push({ ...fields, id: newId(), createdAt: now });
          }
          added = fresh.length;
          return fresh.length ? [...fresh, ...sources] : sources;
        },
        true,
      );
      return added;
    },

    updateSource(id, patch) {
      mutateList('sources', (sources) => mergeById(sources, id, patch), true);
    },
    removeSource(id) {
      mutateList('sources', (sources) => withoutId(sources, id), true);
    },

    /* ---------- Other actions ---------- */

    load(loaded, path) {
      const project = normalizeProject(loaded);
      set({
        project,
        filePath: path,
        crypto: null,
        dirty: false,
        lastSavedAt: path ? Date.now() : null,
        currentChapterId: project.chapters[0].id,
        outline: buildOutline(project.chapters, project.meta.languages.primary),
        notesIndex: notesIndexFor(project, null),
        panel: null,
        dialog: null,
        measuredPages: {},
        viewLang: null,
        translationStatus: {},
      });
    },

    close() {
      set({ ...CLOSED });
    },

    setFilePath(path) {
      set({ filePath: path });
    },
    setCrypto(crypto) {
      set({ crypto });
    },
    markSaved() {
      set({ dirty: false, lastSavedAt: Date.now() });
    },
    markUnsaved() {
      if (get().project) set({ dirty: true });
    },
    setReviewLog(list) {
      const { project } = get();
      if (project) set({ project: { ...project, reviewLog: list }, dirty: true });
    },
    setMeasuredPages(pages) {
      set({ measuredPages: pages });
    },
    selectChapter(id) {
      set({ currentChapterId: id });
    },
    setViewLang(language) {
      const { project } = get();
      set(project ? { viewLang: language, notesIndex: notesIndexFor(project, language) } : { viewLang: language });
    },
    setTranslationStatus(language, status) {
      set((state) => ({ translationStatus: { ...state.translationStatus, [language]: status } }));
    },
    setPanel(id) {
      set((state) => ({ panel: state.panel === id ? null : id }));
    },

    openDialog(id, context = {}) {
      const next: Partial<AppStateSlices> = { dialog: id };
      if (context.tab !== undefined) next.settingsTab = context.tab;
      if (context.imageId !== undefined) next.editingImageId = context.imageId;
      if ('citeId' in context) next.editingCiteId = context.citeId ?? null;
      else if (id === 'cite') next.editingCiteId = null;
      if ('surveyId' in context) next.openSurveyId = context.surveyId ?? null;
      if ('transcriptId' in context) next.openTranscriptId = context.transcriptId ?? null;
      if ('sourceId' in context) next.editingSourceId = context.sourceId ?? null;
      else if (id === 'source' || id === 'cite') next.editingSourceId = null;
      set(next);
    },
    closeDialog() {
      set({ dialog: null });
    },

    navigateTo(targetId) {
      const target = get().outline.targets[targetId];
      if (!target) return;
      set({ currentChapterId: target.chapterId, scrollTarget: target.kind === 'chapter' ? null : targetId });
    },
    clearScrollTarget() {
      set({ scrollTarget: null });
    },
    toggleFocus() {
      set((state) => ({ focusMode: !state.focusMode }));
    },
    notify(text, kind = 'ok') {
      set({ toast: { text, kind, at: Date.now() } });
    },
  };
});

/** The open project. */
export function useProject(): Project | null {
  return useAppStore((state) => state.project);
}

/** The chapter shown in the editor: the selected one, else the first. */
export function useCurrentChapter(): Chapter | null {
  return useAppStore((state) => {
    const chapters = state.project?.chapters;
    if (!chapters?.length) return null;
    return chapters.find((chapter) => chapter.id === state.currentChapterId) ?? chapters[0];
  });
}
