// Reading the selection, the open chapter or the thesis aloud, one sentence at a time. One reading
// runs at a time: each start takes a new run number, and a loop that finds a newer one leaves the
// state to it.
import type { Editor } from '@tiptap/core';
import { chapterLabel } from '../../../document/labels';
import { chapterNumbers } from '../../../document/numbering';
import type { Chapter, Project } from '../../../document/project';
import { useAppStore } from '../../../document/store';
import { shownLanguage } from '../../../document/translations';
import { getActiveEditor } from '../../../editor/activeEditor';
import { i18nMark } from '../../../i18n';
import { prefetchSpeech } from '../../speech/openaiSpeech';
import { nextSentenceIndex } from '../../speech/sentences';
import { speak, type SpeechHandle } from '../../speech/speak';
import { collectSentences, type SpokenSentence } from './collectSentences';
import { setReadingHighlight } from './readAloudHighlight';
import { READ_ALOUD_IDLE, useReadAloud, type ReadAloudScope } from './readAloudStore';

export const CHAPTER_SETTLE_MS = 250;
export const BETWEEN_CHAPTERS_MS = 400;

let run = 0;
let pendingSkip = 0;
let current: SpeechHandle | null = null;

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** The language shown in the editor: a secondary language being viewed, else the primary one. */
export function readingLanguage(project: Project): string {
  return shownLanguage(project, useAppStore.getState().viewLang) ?? project.meta.languages.primary;
}

function spokenTitle(chapter: Chapter, project: Project, language: string): string {
  if (language === project.meta.languages.primary) return chapter.title;
  return chapter.translations?.[language]?.title || chapter.title;
}

function chapterIntro(chapter: Chapter, project: Project, language: string): string {
  const number = chapter.numbered ? chapterNumbers(project.chapters).get(chapter.id) : undefined;
  return `${number ? `${chapterLabel(language, number)}. ` : ''}${spokenTitle(chapter, project, language)}.`;
}

const currentChapterId = () => useAppStore.getState().currentChapterId;

function currentChapter(): Chapter | null {
  const { project } = useAppStore.getState();
  return project?.chapters.find((c) => c.id === currentChapterId()) ?? project?.chapters[0] ?? null;
}

interface Item {
  text: string;
  /** Null for the chapter's intro, which is not in the page. */
  range: SpokenSentence | null;
}

/** Reads the items; answers false when the reading ended early (stopped, failed, chapter changed). */
async function readSentences(myRun: number, sentences: SpokenSentence[], intro: string | null, language: string): Promise<boolean> {
  const items: Item[] = [...(intro ? [{ text: intro, range: null }] : []), ...sentences.map((s) => ({ text: s.text, range: s }))];
  const chapterId = currentChapterId();
  useReadAloud.setState({ total: items.length, index: 0 });
  for (let index = 0; index < items.length; index = nextSentenceIndex(index, pendingSkip, items.length), pendingSkip = 0) {
    if (myRun !== run) return false;
    if (currentChapterId() !== chapterId) {
      stopReadAloud();
      return false;
    }
    useReadAloud.setState({ index });
    const item = items[index];
    setReadingHighlight(getActiveEditor(), item.range && { from: item.range.from, to: item.range.to });
    if (index + 1 < items.length) prefetchSpeech(items[index + 1].text, language);
    const handle = speak(item.text, language);
    current = handle;
    if (useReadAloud.getState().paused) handle.pause();
    try {
      await handle.done;
    } catch (error) {
      if (myRun !== run) return false;
      const message = error instanceof Error ? error.message : String(error);
      useReadAloud.setState({ error: message });
      stopReadAloud(false);
      return false;
    }
  }
  if (myRun === run) setReadingHighlight(getActiveEditor(), null);
  return myRun === run;
}

function selectionRange(editor: Editor): { from: number; to: number } | undefined {
  const { from, to, empty } = editor.state.selection;
  return empty ? undefined : { from, to };
}

async function readThesis(myRun: number, project: Project, language: string): Promise<void> {
  const start = Math.max(0, project.chapters.findIndex((c) => c.id === currentChapter()?.id));
  for (const { id } of project.chapters.slice(start)) {
    const chapter = useAppStore.getState().project?.chapters.find((c) => c.id === id);
    if (myRun !== run || !chapter) break;
    if (currentChapterId() !== id) {
      useAppStore.getState().selectChapter(id);
      await wait(CHAPTER_SETTLE_MS);
    }
    const editor = getActiveEditor();
    if (myRun !== run || !editor) break;
    const latest = useAppStore.getState().project ?? project;
    useReadAloud.setState({ chapterTitle: spokenTitle(chapter, latest, language) });
    if (!(await readSentences(myRun, collectSentences(editor, language), chapterIntro(chapter, latest, language), language))) return;
    await wait(BETWEEN_CHAPTERS_MS);
  }
  if (myRun === run) stopReadAloud();
}

export async function startReadAloud(scope: ReadAloudScope): Promise<void> {
  stopReadAloud();
  const { project } = useAppStore.getState();
  const editor = getActiveEditor();
  const chapter = currentChapter();
  if (!project || !editor || !chapter) return;
  const myRun = ++run;
  const language = readingLanguage(project);
  useReadAloud.setState({ ...READ_ALOUD_IDLE, active: true, scope, error: null, chapterTitle: spokenTitle(chapter, project, language) });
  if (scope === 'thesis') return readThesis(myRun, project, language);
  const sentences = collectSentences(editor, language, scope === 'selection' ? selectionRange(editor) : undefined);
  if (scope === 'selection' && sentences.length === 0) {
    useReadAloud.setState({ error: i18nMark('Non c’è testo da leggere') });
    stopReadAloud(false);
    return;
  }
  const intro = scope === 'chapter' ? chapterIntro(chapter, project, language) : null;
  if (await readSentences(myRun, sentences, intro, language)) stopReadAloud();
}

export function stopReadAloud(clearError = true): void {
  run++;
  pendingSkip = 0;
  current?.cancel();
  current = null;
  setReadingHighlight(getActiveEditor(), null);
  useReadAloud.setState({ ...READ_ALOUD_IDLE, error: clearError ? null : useReadAloud.getState().error });
}

export function toggleReadAloudPause(): void {
  const { active, paused } = useReadAloud.getState();
  if (!active) return;
  if (paused) current?.resume();
  else current?.pause();
  useReadAloud.setState({ paused: !paused });
}

export function skipSentence(direction: -1 | 1): void {
  const { active, paused } = useReadAloud.getState();
  if (!active) return;
  pendingSkip = direction;
  if (paused) {
    current?.resume();
    useReadAloud.setState({ paused: false });
  }
  current?.cancel();
}

/** Stops a running reading, else reads the selection when there is one and the chapter otherwise. */
export function toggleReadAloud(): void {
  if (useReadAloud.getState().active) {
    stopReadAloud();
    return;
  }
  const editor = getActiveEditor();
  void startReadAloud(editor && !editor.state.selection.empty ? 'selection' : 'chapter');
}
