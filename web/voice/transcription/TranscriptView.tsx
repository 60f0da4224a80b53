// One transcript: title, the correctable text over the recording, speakers, and the ways a
// passage leaves it (into the chapter, into the notes, as a text file).
import { useEffect, useMemo, useRef, useState } from 'react';
import { EditorContent, useEditor, type Editor } from '@tiptap/react';
import StarterKit from '@tiptap/starter-kit';
import type { Transcript } from '../../document/project';
import { saveFile } from '../../document/fileAccess';
import { useAppStore } from '../../document/store';
import { getActiveEditor } from '../../editor/activeEditor';
import { i18nMark, translate, uiLocale, useTranslate } from '../../i18n';
import { isDesktopApp } from '../../shell/platform';
import { sourceFromPath } from './audioFiles';
import { formatClock } from './clock';
import { countContentWords, passageText, quoteBlock, sourceTime } from './selection';
import { TranscriptAppendixBlock } from './TranscriptAppendixBlock';
import { parseClock, rebuildTranscriptContent, renameSpeaker, speakerName } from './transcriptText';
import { sessionAudio } from './ui/jobs';

const SAVE_DELAY_MS = 400;
const STAMP_CLICK_CHARACTERS = 12;

function useTranscriptEditor(transcript: Transcript, onSeek: (seconds: number) => void): Editor {
  const pending = useRef<ReturnType<typeof setTimeout> | null>(null);
  const editorRef = useRef<Editor | null>(null);
  const save = () => {
    if (pending.current) clearTimeout(pending.current);
    pending.current = null;
    if (editorRef.current) useAppStore.getState().updateTranscript(transcript.id, { content: editorRef.current.getJSON() });
  };
  const editor = useEditor({
    extensions: [StarterKit.configure({ heading: false, code: false, codeBlock: false, horizontalRule: false })],
    content: transcript.content,
    immediatelyRender: true,
    editorProps: {
      attributes: { class: 'transcript-text', tabindex: '0' },
      handleClick: (view, pos) => {
        const $pos = view.state.doc.resolve(pos);
        const seconds = parseClock($pos.parent.textContent);
        if (seconds === null || $pos.parentOffset >= STAMP_CLICK_CHARACTERS) return false;
        onSeek(seconds);
        return false;
      },
    },
    onUpdate: () => {
      if (pending.current) clearTimeout(pending.current);
      pending.current = setTimeout(save, SAVE_DELAY_MS);
    },
  }, [transcript.id]);
  editorRef.current = editor;
  useEffect(() => () => {
    if (pending.current) save();
  }, [editor]);
  return editor;
}

function selectedPassage(editor: Editor, title: string): { text: string; source: string } | null {
  const { from, to, $from } = editor.state.selection;
  if (from === to) return null;
  const text = passageText(editor.state.doc.textBetween(from, to, '\n\n'));
  return text ? { text, source: `${title}${sourceTime($from.parent.textContent)}` } : null;
}

function AudioPlayer({ transcript, playerRef }: { transcript: Transcript; playerRef: React.RefObject<HTMLAudioElement | null> }) {
  const t = useTranslate();
  const [url, setUrl] = useState<string | null>(null);
  const [problem, setProblem] = useState<string | null>(null);
  useEffect(() => () => {
    if (url) URL.revokeObjectURL(url);
  }, [url]);
  const load = async () => {
    const source = sessionAudio.get(transcript.id) ?? (isDesktopApp() && transcript.filePath ? sourceFromPath(transcript.filePath, transcript.fileName) : null);
    if (!source) {
      setProblem(i18nMark('Il file audio non è disponibile qui: è salvato solo il testo.'));
      return;
    }
    try {
      const bytes = await source.bytes();
      setUrl(URL.createObjectURL(new Blob([new Uint8Array(bytes)], { type: source.mime })));
      setProblem(null);
    } catch {
      setProblem(i18nMark('File audio non trovato: è stato spostato o cancellato?'));
    }
  };
  if (url) {
    return (
      <div className="transcript-audio">
        <audio ref={playerRef} controls src={url} />
        <p className="hint">{t('Clic sul minuto [00:00] di un paragrafo per ascoltare da lì.')}</p>
      </div>
    );
  }
  return (
    <div className="transcript-audio">
      <button type="button" className="button small" onClick={() => void load()}>{t('Ascolta l’audio')}</button>
      {problem && <p className="warning">{t(problem)}</p>}
    </div>
  );
}

function SpeakerFields({ transcript, editor }: { transcript: Transcript; editor: Editor }) {
  const t = useTranslate();
  const labels = Object.keys(transcript.speakers);
  if (labels.length === 0) return null;
  const rename = (label: string, typed: string) => {
    const current = useAppStore.getState().project?.transcripts.find((candidate) => candidate.id === transcript.id);
    if (!current || typed.trim() === current.speakers[label]) return;
    const renamed = renameSpeaker({ speakers: current.speakers, content: editor.getJSON() }, label, typed);
    useAppStore.getState().updateTranscript(transcript.id, renamed);
    editor.commands.setContent(renamed.content, { emitUpdate: false });
  };
  return (
    <div className="transcript-speakers">
      <span className="field-label">{t('Chi parla')}</span>
      {labels.map((label) => (
        <input
          key={`${transcript.id}-${label}`}
          title={`${t('Voce')} ${label}`}
          defaultValue={transcript.speakers[label]}
          placeholder={speakerName(transcript, label)}
          onBlur={(event) => rename(label, event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter') event.currentTarget.blur();
          }}
        />
      ))}
    </div>
  );
}

export function TranscriptView({ transcript }: { transcript: Transcript }) {
  const t = useTranslate();
  const playerRef = useRef<HTMLAudioElement | null>(null);
  const editor = useTranscriptEditor(transcript, (seconds) => {
    const player = playerRef.current;
    if (!player) return;
    player.currentTime = seconds;
    void player.play().catch(() => undefined);
  });
  const [hasSelection, setHasSelection] = useState(false);
  useEffect(() => {
    const follow = () => setHasSelection(!editor.state.selection.empty);
    editor.on('selectionUpdate', follow);
    return () => {
      editor.off('selectionUpdate', follow);
    };
  }, [editor]);
  const words = useMemo(() => countContentWords(transcript.content), [transcript.content]);
  const store = useAppStore.getState;

  const insertIntoThesis = () => {
    const passage = selectedPassage(editor, transcript.title);
    if (!passage) return;
    const chapter = getActiveEditor();
    if (!chapter || !chapter.isEditable) {
      store().notify(translate('Apri un capitolo modificabile e posiziona il cursore nella tesi.'), 'warn');
      return;
    }
    chapter.chain().focus().insertContent(quoteBlock(passage.text, passage.source)).run();
    store().notify(translate('Brano inserito nella tesi al cursore.'));
  };
  const toNotes = () => {
    const passage = selectedPassage(editor, transcript.title);
    if (!passage) return;
    store().addNote(`${passage.text}\n— ${passage.source}`);
    store().notify(translate('Aggiunto agli appunti.'));
  };
  const exportText = () => void saveFile({
    defaultName: `${transcript.title}.txt`,
    filters: [{ name: 'Testo', extensions: ['txt'] }],
    data: editor.getText({ blockSeparator: '\n\n' }),
    mime: 'text/plain',
  });
  const restore = () => {
    if (!window.confirm(translate('Ripristinare il testo della trascrizione originale? Le correzioni fatte a mano andranno perse.'))) return;
    const content = rebuildTranscriptContent(transcript);
    store().updateTranscript(transcript.id, { content });
    editor.commands.setContent(content, { emitUpdate: false });
  };
  const remove = () => {
    if (window.confirm(translate('Eliminare la sbobinatura «{title}»? Il file audio non viene cancellato.', { title: transcript.title }))) store().removeTranscript(transcript.id);
  };

  return (
    <section className="transcript-view">
      <input
        className="transcript-title"
        aria-label={t('Titolo')}
        value={transcript.title}
        onChange={(event) => store().updateTranscript(transcript.id, { title: event.target.value })}
      />
      <p className="hint">
        {[transcript.fileName, formatClock(transcript.durationSec), t('{n} parole', { n: words }), transcript.engine,
          new Date(transcript.createdAt).toLocaleDateString(uiLocale())].join(' · ')}
      </p>
      <AudioPlayer key={transcript.id} transcript={transcript} playerRef={playerRef} />
      <SpeakerFields transcript={transcript} editor={editor} />
      <div className="button-row transcript-actions">
        <button type="button" className="button small" disabled={!hasSelection} title={t('Come citazione, con la fonte e il minuto')} onClick={insertIntoThesis}>
          {t('Inserisci la selezione nella tesi')}
        </button>
        <button type="button" className="button small" disabled={!hasSelection} onClick={toNotes}>{t('Agli appunti')}</button>
        <button type="button" className="button small" onClick={exportText}>.txt</button>
        <button type="button" className="button small" title={t('Rifà il testo dalla trascrizione originale (le correzioni a mano si perdono)')} onClick={restore}>
          {t('Ripristina')}
        </button>
        <button type="button" className="button small danger" onClick={remove}>{t('Elimina')}</button>
      </div>
      <EditorContent editor={editor} />
      <TranscriptAppendixBlock transcript={transcript} />
    </section>
  );
}
