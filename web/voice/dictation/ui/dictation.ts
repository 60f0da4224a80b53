// Dictation into the open chapter. With a Whisper service the microphone is cut at pauses and the
// segments are recognised one after another, so they land in the order spoken; with the web
// view's recogniser the text arrives as it is spoken, punctuation said in words.
import { useAppStore } from '../../../document/store';
import { getActiveEditor } from '../../../editor/activeEditor';
import { i18nMark } from '../../../i18n';
import { meterLevel } from '../../capture/frames';
import { captureMicrophone, type MicrophoneCapture } from '../../capture/microphone';
import { dictationEngine, systemRecognizer, type SystemRecognition } from '../../capture/recognition';
import { transcribeSegment } from '../../capture/transcribeSegment';
import { readingLanguage, stopReadAloud } from '../../reading/ui/readAloud';
import { applySpokenPunctuation, isInventedPhrase, leadingNewParagraph, trailingNewParagraph } from '../spokenPunctuation';
import { useDictation } from './dictationStore';
import { insertDictated } from './insertDictated';

export const SEGMENT_PAUSE_SECONDS = 0.8;
export const MAX_SEGMENT_SECONDS = 20;
const CONTEXT_CHARACTERS = 400;

let recognizer: SystemRecognition | null = null;
let capture: MicrophoneCapture | null = null;
let queue: Promise<void> = Promise.resolve();
// Each start takes a new session: a capture that opens after its session ended is closed at once.
let session = 0;

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** The chapter text before the cursor, which helps the service with names and terms. */
function textBeforeCursor(): string {
  const editor = getActiveEditor();
  if (!editor) return '';
  return editor.state.doc.textBetween(0, editor.state.selection.from, ' ', ' ').slice(-CONTEXT_CHARACTERS);
}

function recogniseInTurn(segment: Float32Array, language: string, engine: 'groq' | 'openai'): void {
  const chapterId = useAppStore.getState().currentChapterId ?? undefined;
  useDictation.setState((s) => ({ busy: s.busy + 1 }));
  queue = queue.then(async () => {
    try {
      const text = await transcribeSegment(segment, language, textBeforeCursor(), engine);
      if (text && !isInventedPhrase(text)) insertDictated(trailingNewParagraph(leadingNewParagraph(text, language), language), language, chapterId);
    } catch (error) {
      useDictation.setState({ error: errorText(error) });
    } finally {
      useDictation.setState((s) => ({ busy: s.busy - 1 }));
    }
  });
}

function startSystemRecognition(language: string, mine: number): void {
  recognizer = systemRecognizer(
    language,
    (text, isFinal) => {
      if (!isFinal) return useDictation.setState({ interim: text });
      insertDictated(applySpokenPunctuation(text, language), language);
      useDictation.setState({ interim: '' });
    },
    (message) => useDictation.setState({ error: message }),
    () => {
      if (mine !== session) return;
      recognizer = null;
      useDictation.setState({ active: false, interim: '' });
    },
  );
}

async function startCapture(language: string, engine: 'groq' | 'openai', mine: number): Promise<void> {
  try {
    const started = await captureMicrophone({
      segmentPause: SEGMENT_PAUSE_SECONDS,
      maxSegment: MAX_SEGMENT_SECONDS,
      onFrame: (frame) => useDictation.setState({ level: meterLevel(frame.db) }),
      onSegment: (segment) => recogniseInTurn(segment, language, engine),
    });
    if (mine !== session || !useDictation.getState().active) {
      void started.stop();
      return;
    }
    capture = started;
  } catch (error) {
    if (mine === session) useDictation.setState({ active: false, error: errorText(error) });
  }
}

export async function startDictation(): Promise<void> {
  const { project } = useAppStore.getState();
  if (!project || useDictation.getState().active) return;
  if (project.frozen) {
    useDictation.setState({ error: i18nMark('La tesi è congelata per la tipografia: non si può dettare') });
    return;
  }
  stopReadAloud();
  const engine = dictationEngine();
  if (!engine) {
    useDictation.setState({ active: false, error: i18nMark('Per dettare serve il riconoscimento della voce: collega Groq (gratuito) in Impostazioni → Voce') });
    return;
  }
  const language = readingLanguage(project);
  const mine = ++session;
  useDictation.setState({ active: true, engine, interim: '', busy: 0, error: null, level: 0 });
  getActiveEditor()?.commands.focus();
  if (engine === 'system') startSystemRecognition(language, mine);
  else await startCapture(language, engine, mine);
}

/** Stops listening; segments already cut (the last one too) are still recognised and inserted. */
export function stopDictation(): void {
  session++;
  recognizer?.stop();
  void capture?.stop();
  recognizer = null;
  capture = null;
  useDictation.setState({ active: false, interim: '', level: 0 });
}

export function toggleDictation(): void {
  if (useDictation.getState().active) stopDictation();
  else void startDictation();
}
