// Background translation of the open thesis: while the student writes, the secondary languages
// catch up one unit at a time (a field, a chapter title or a block), the current chapter first.
// A result is stored only if nothing it was made from changed while it was on its way.
import { useAppStore } from '../../document/store';
import { useAppSettings } from '../../document/settings';
import type { Chapter, DocNode, Project, TranslatableMetaField } from '../../document/project';
import { blockHash, blockId, docBlocks, ensureBlockIds, fnv1aHash, type TranslationStatus } from '../../document/translations';
import { i18nMark } from '../../i18n';
import { mayStoreIds } from '../../editor/mayStoreIds';
import { translateBlock, translateText } from '../translateBlock';
import { nextTranslationWork } from '../translationWork';
import { toTranslationError } from '../translationError';

export const TRANSLATION_DEBOUNCE_MS = 2_500;
export const TRANSLATION_START_DELAY_MS = 800;
export const TRANSLATION_NOW_DELAY_MS = 50;
export const PAUSE_BETWEEN_UNITS_MS = 120;
export const MAX_UNITS_PER_PASS = 400;
export const DEFAULT_BACKOFF_MS = 60_000;
export const MIN_BACKOFF_MS = 10_000;
export const EXTRA_DELAY_AFTER_BACKOFF_MS = 500;
export const LONGEST_QUOTA_WAIT_MS = 3_600_000;

const FAILED = i18nMark('Traduzione non riuscita');

let timer: ReturnType<typeof setTimeout> | null = null;
let stopped = true;
let backoffUntil = 0;
let unsubscribe: (() => void)[] = [];
// Every start and stop begins a new generation: work begun under an older one stores nothing.
let generation = 0;
let runningGeneration: number | null = null;

function eligible(project: Project | null): project is Project {
  return !!project && !project.frozen && project.meta.translation.auto && project.meta.languages.secondary.length > 0;
}

function schedule(delay = TRANSLATION_DEBOUNCE_MS): void {
  if (stopped) return;
  if (timer !== null) clearTimeout(timer);
  timer = setTimeout(() => {
    timer = null;
    void runPass();
  }, delay);
}

export function startTranslationScheduler(): () => void {
  if (stopped) {
    stopped = false;
    generation++;
    unsubscribe = [
      useAppStore.subscribe((state, previous) => {
        if (state.project !== previous.project) schedule();
      }),
      useAppSettings.subscribe((state, previous) => {
        if (state.settings !== previous.settings) translateNow();
      }),
    ];
    schedule(TRANSLATION_START_DELAY_MS);
  }
  return stopTranslationScheduler;
}

export function stopTranslationScheduler(): void {
  stopped = true;
  generation++;
  unsubscribe.forEach((stop) => stop());
  unsubscribe = [];
  if (timer !== null) clearTimeout(timer);
  timer = null;
}

export function translateNow(): void {
  backoffUntil = 0;
  schedule(TRANSLATION_NOW_DELAY_MS);
}

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** How long to wait after a failure: up to the quota's reset (at most an hour), never under 10 s. */
function backoffFor(code: string, until: number | undefined, now: number): number {
  const wait = code === 'quota' && until !== undefined ? Math.min(until - now, LONGEST_QUOTA_WAIT_MS) : DEFAULT_BACKOFF_MS;
  return Math.max(wait, MIN_BACKOFF_MS);
}

async function runPass(): Promise<void> {
  const pass = generation;
  if (stopped || runningGeneration === pass) return;
  // A change during a back-off replaced the timer that was to end it: set that one again.
  const waitLeft = backoffUntil - Date.now();
  if (waitLeft > 0) return schedule(waitLeft + EXTRA_DELAY_AFTER_BACKOFF_MS);
  const project = useAppStore.getState().project;
  if (!eligible(project)) return;
  runningGeneration = pass;
  const languages = [...project.meta.languages.secondary];
  // After a stop or restart this pass has no say any more, not even about its own status.
  const setStatus = (status: TranslationStatus) => {
    if (pass === generation) languages.forEach((lang) => useAppStore.getState().setTranslationStatus(lang, status));
  };
  setStatus({ running: true, error: null });
  try {
    for (let units = 0; units < MAX_UNITS_PER_PASS && pass === generation; units++) {
      if (!(await runUnit(pass))) break;
      await pause(PAUSE_BETWEEN_UNITS_MS);
    }
    setStatus({ running: false, error: null });
  } catch (thrown) {
    if (pass !== generation) return;
    const error = toTranslationError(thrown);
    const now = Date.now();
    // A reset time that is no number counts as none.
    const until = error.until !== undefined && Number.isFinite(error.until) ? error.until : undefined;
    setStatus({ running: false, error: error.message || FAILED, code: error.code, ...(until === undefined ? {} : { until }) });
    const wait = backoffFor(error.code, until, now);
    backoffUntil = now + wait;
    schedule(wait + EXTRA_DELAY_AFTER_BACKOFF_MS);
  } finally {
    if (runningGeneration === pass) runningGeneration = null;
  }
}

/** What a result was made from; it is stored only while all of it still holds. */
interface Origin {
  pass: number;
  projectId: string;
  lang: string;
}

/** The open project, if the result of `origin` may still be stored in it. */
function stillCurrent(origin: Origin): Project | null {
  const project = useAppStore.getState().project;
  if (origin.pass !== generation || stopped || !project || project.id !== origin.projectId) return null;
  return project.meta.languages.secondary.includes(origin.lang) ? project : null;
}

const chapterOf = (project: Project, id: string) => project.chapters.find((chapter) => chapter.id === id);

/** Does at most one piece of work; false when there was none left. */
async function runUnit(pass: number): Promise<boolean> {
  const { project, currentChapterId } = useAppStore.getState();
  if (!eligible(project) || pass !== generation) return false;
  const work = nextTranslationWork(project, currentChapterId, (chapter) => mayStoreIds(project, chapter));
  if (!work) return false;
  const store = useAppStore.getState();
  if (work.kind === 'ids') {
    store.updateChapter(work.chapter.id, { content: ensureBlockIds(work.chapter.content).content });
    return true;
  }
  const origin: Origin = { pass, projectId: project.id, lang: work.lang };
  if (work.kind === 'field') await translateField(project, work.field, origin);
  else if (work.kind === 'title') await translateTitle(project, work.chapter, origin);
  else if (work.kind === 'block') await translateOneBlock(project, work.chapter, work.block, origin);
  else store.setBlockTranslations(work.chapter.id, work.lang, Object.fromEntries(work.ids.map((id) => [id, null])));
  return true;
}

async function translateField(project: Project, field: TranslatableMetaField, origin: Origin): Promise<void> {
  const source = project.meta[field] as string;
  const hash = fnv1aHash(source);
  const { text } = await translateText(source, project.meta.languages.primary, origin.lang, project.meta.translation);
  const now = stillCurrent(origin);
  if (!now || fnv1aHash(String(now.meta[field] ?? '')) !== hash || now.metaTranslations[origin.lang]?.[field]?.manual) return;
  useAppStore.getState().setFieldTranslation(origin.lang, field, { text, hash, manual: false });
}

async function translateTitle(project: Project, chapter: Chapter, origin: Origin): Promise<void> {
  const hash = fnv1aHash(chapter.title);
  const { text } = await translateText(chapter.title, project.meta.languages.primary, origin.lang, project.meta.translation);
  const now = stillCurrent(origin);
  const after = now && chapterOf(now, chapter.id);
  if (!after || fnv1aHash(after.title) !== hash || after.translations?.[origin.lang]?.titleManual) return;
  useAppStore.getState().setTitleTranslation(chapter.id, origin.lang, text, hash, false);
}

async function translateOneBlock(project: Project, chapter: Chapter, block: DocNode, origin: Origin): Promise<void> {
  const id = blockId(block)!;
  const hash = blockHash(block);
  const { nodes, engine } = await translateBlock(block, project.meta.languages.primary, origin.lang, project.meta.translation);
  const now = stillCurrent(origin);
  const after = now && chapterOf(now, chapter.id);
  if (!after) return;
  const source = docBlocks(after).find((candidate) => blockId(candidate) === id);
  if (!source || blockHash(source) !== hash || after.translations?.[origin.lang]?.blocks[id]?.manual) return;
  useAppStore.getState().setBlockTranslations(chapter.id, origin.lang, { [id]: { nodes, hash, manual: false, engine, at: Date.now() } });
}
