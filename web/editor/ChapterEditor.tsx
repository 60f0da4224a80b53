// The current chapter as a sheet of paper: bands, chapter head, rich-text body and the notes under
// the page. Keeps the store in step with the body through the debounced commit.
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { EditorContent, useEditor } from '@tiptap/react';
import type { Editor } from '@tiptap/core';
import { CharacterCount, Placeholder } from '@tiptap/extensions';
import { useAppStore } from '../document/store';
import type { Chapter, DocNode } from '../document/project';
import { useAppSettings } from '../document/settings';
import { translate } from '../i18n';
import { isLocked } from '../export/review/review';
import { shownLanguage, stripNodeAttrs, translatedChapterContent } from '../document/translations';
import { ChapterCommitter, type CommitTarget } from './chapterCommit';
import { commitEditor, setActiveEditor, setEditorFlush } from './activeEditor';
import { editorExtensions } from './extensions';
import { registeredEditorBanners, registeredEditorBars, registeredEditorExtensions, reportChapterEdit } from './extensionPoints';
import { cleanPastedHtml } from './pasteHtml';
import { adoptPastedImages, handleEditorClick, handleEditorDrop, handleEditorPaste } from './editorInput';
import { showDocument } from './loadContent';
import { refreshTranslationView } from './translationRefresh';
import { idsOfChapter } from './thesisIds';
import { mayStoreIds } from './mayStoreIds';
import { EditorToolbar } from './EditorToolbar';
import { PageNotes } from './PageNotes';
import { PageSheet } from './PageSheet';
import { useZoom } from './zoom';
import './editor.css';

function contentFor(chapter: Chapter, language: string | null): DocNode {
  return language ? translatedChapterContent(chapter, language, true) : chapter.content;
}

const FLASH_MS = 1600;

const EDITING_KEYS = new Set(['Backspace', 'Delete', 'Enter']);

/** A key that would write into the sheet: the frozen thesis answers it with its warning. */
function refuseTypingWhileFrozen(event: KeyboardEvent): void {
  if (!(event.target as Element).closest('.page-sheet')) return;
  const printable = event.key.length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey;
  if (printable || EDITING_KEYS.has(event.key)) useAppStore.getState().refuseTyping();
}

export function ChapterEditor() {
  // Only what the page shows: a new image, note or resource leaves the editor as it is.
  const sheet = useAppStore(useShallow((s) => (s.project ? { meta: s.project.meta, layout: s.project.layout, chapters: s.project.chapters } : null)));
  const projectId = useAppStore((s) => s.project?.id ?? null);
  const frozen = useAppStore((s) => !!s.project?.frozen);
  const chapter = useAppStore((s) => s.project?.chapters.find((c) => c.id === s.currentChapterId) ?? s.project?.chapters[0] ?? null);
  const viewLang = useAppStore((s) => s.viewLang);
  const focusMode = useAppStore((s) => s.focusMode);
  const scrollTarget = useAppStore((s) => s.scrollTarget);
  const spellcheck = useAppSettings((s) => s.settings.spellcheck);
  const [zoom, setZoom] = useZoom();

  const language = shownLanguage(sheet, viewLang);
  // The shown content had to be altered to fit the schema: the page is read-only, and nothing is committed.
  const [altered, setAltered] = useState(false);
  const editable = !frozen && !isLocked(chapter) && !altered;
  const primary = sheet?.meta.languages.primary ?? 'it';
  const bodyLang = language ?? primary;

  const targetRef = useRef<CommitTarget | null>(null);
  // The content last shown or committed: a chapter content that is neither came from outside.
  const ownContent = useRef<DocNode | null>(null);
  const languageRef = useRef(bodyLang);
  languageRef.current = bodyLang;

  const [committer] = useState(() => new ChapterCommitter((_id, content) => (ownContent.current = content)));

  const extensions = useMemo(
    () => [
      ...editorExtensions,
      Placeholder.configure({ placeholder: translate('Inizia a scrivere, oppure incolla del testo da Word, PDF o da una pagina web…') }),
      CharacterCount,
      ...registeredEditorExtensions({ viewLanguage: () => languageRef.current }),
    ],
    [],
  );

  const editorRef = useRef<Editor | null>(null);
  const editor: Editor = useEditor({
    extensions,
    immediatelyRender: true,
    shouldRerenderOnTransaction: false,
    editorProps: {
      // Focusable also when read-only, so that the text can be selected with the keyboard.
      attributes: { class: 'thesis-body', tabindex: '0' },
      transformPastedHTML: cleanPastedHtml,
      transformPasted: (slice) => (editorRef.current ? adoptPastedImages(editorRef.current, slice) : slice),
      handlePaste: (_view, event) => (editorRef.current ? handleEditorPaste(editorRef.current, event) : false),
      handleDrop: (view, event, _slice, moved) => (editorRef.current ? handleEditorDrop(editorRef.current, view, event, moved) : false),
      handleDOMEvents: { click: (_view, event) => handleEditorClick(event) },
    },
    onUpdate: ({ editor: current }) => {
      const target = targetRef.current;
      if (!target) return;
      reportChapterEdit(target.chapterId, target.language);
      committer.schedule(target, current.state.doc);
    },
  });
  editorRef.current = editor;

  // Registry, flush on page unload, flush and unregister on unmount.
  useEffect(() => {
    const stop = committer.start();
    setActiveEditor(editor);
    const flush = () => committer.flush();
    setEditorFlush(flush);
    window.addEventListener('beforeunload', flush);
    return () => {
      window.removeEventListener('beforeunload', flush);
      stop();
      setEditorFlush(null);
      setActiveEditor(null);
    };
  }, [editor, committer]);

  // Blocks of the other chapters keep their ids: a block pasted from there gets a new one.
  useEffect(() => {
    editor.storage.uniqueIds.isIdTaken = (id) => {
      const { project: current } = useAppStore.getState();
      const own = targetRef.current?.chapterId;
      return !!current?.chapters.some((c) => c.id !== own && idsOfChapter(c).has(id));
    };
  }, [editor]);

  // A new chapter, language or thesis: flush what belongs to the old one, then show the new one.
  const chapterId = chapter?.id ?? null;
  const previousChapter = useRef<string | null>(null);
  useEffect(() => {
    committer.flush();
    const state = useAppStore.getState();
    const current = state.project;
    const shown = current?.chapters.find((c) => c.id === chapterId);
    if (!current || !shown) {
      targetRef.current = null;
      return;
    }
    targetRef.current = { projectId: current.id, chapterId: shown.id, language };
    const content = contentFor(shown, language);
    ownContent.current = shown.content;
    const result = showDocument(editor, content, false);
    setAltered(result === 'altered');
    if (result === 'altered') refuseToEdit(targetRef);
    if (result === 'idsAdded' && !language && mayStoreIds(current, shown)) storeRepairedIds(editor, shown.id, ownContent);
    if (previousChapter.current !== shown.id) {
      editor.commands.setTextSelection(1);
      document.querySelector('.editor-scroll')?.scrollTo({ top: 0 });
    }
    previousChapter.current = shown.id;
  }, [editor, committer, projectId, chapterId, language]);

  // The chapter changed from outside (import, language promotion, background translation): show it, keeping the cursor.
  const chapterRecord = chapter;
  useEffect(() => {
    const current = useAppStore.getState().project;
    if (!current || !chapterRecord || targetRef.current?.chapterId !== chapterRecord.id) return;
    if (committer.hasPending) return;
    if (language) {
      if (refreshTranslationView(editor, contentFor(chapterRecord, language)) === 'altered') {
        setAltered(true);
        refuseToEdit(targetRef);
      }
      return;
    }
    if (chapterRecord.content === ownContent.current) return;
    ownContent.current = chapterRecord.content;
    const result = showDocument(editor, chapterRecord.content, true);
    if (result === 'altered') {
      setAltered(true);
      refuseToEdit(targetRef);
    }
    if (result === 'idsAdded' && mayStoreIds(current, chapterRecord)) storeRepairedIds(editor, chapterRecord.id, ownContent);
  }, [editor, committer, chapterRecord, language]);

  useEffect(() => {
    editor.setEditable(editable, false);
  }, [editor, editable]);

  useEffect(() => {
    const dom = editor.view.dom;
    dom.setAttribute('lang', bodyLang);
    dom.setAttribute('spellcheck', spellcheck === 'native' ? 'true' : 'false');
  }, [editor, bodyLang, spellcheck]);

  // Scroll to a navigation target and flash it.
  useEffect(() => {
    if (!scrollTarget) return;
    const timer = setTimeout(() => {
      const element = editor.view.dom.querySelector<HTMLElement>(`[data-id="${CSS.escape(scrollTarget)}"]`);
      if (element) {
        element.scrollIntoView({ block: 'center', behavior: 'smooth' });
        element.classList.add('flash');
        setTimeout(() => element.classList.remove('flash'), FLASH_MS);
      }
      useAppStore.getState().clearScrollTarget();
    }, 80);
    return () => clearTimeout(timer);
  }, [editor, scrollTarget]);

  if (!sheet || !chapter) return null;
  const showToolbar = !focusMode && editable;
  return (
    <div className="chapter-editor" onKeyDown={frozen ? refuseTypingWhileFrozen : undefined}>
      {registeredEditorBanners().map((Banner, index) => (
        <Banner key={index} chapter={chapter} />
      ))}
      {showToolbar && <EditorToolbar editor={editor} zoom={zoom} onZoom={setZoom} />}
      {!focusMode && registeredEditorBars().map((Bar, index) => <Bar key={index} commit={commitEditor} />)}
      <div className="editor-scroll">
        <PageSheet project={sheet} chapter={chapter} language={language} zoom={zoom} readOnly={!editable} editor={editor}>
          <EditorContent editor={editor} />
          <PageNotes editor={editor} chapterId={chapter.id} readOnly={!editable} />
        </PageSheet>
      </div>
    </div>
  );
}

/** Keeps a chapter that could not be shown as it is out of reach of the commit, and says why. */
function refuseToEdit(target: { current: CommitTarget | null }): void {
  target.current = null;
  useAppStore
    .getState()
    .notify(translate('Questo capitolo contiene elementi che questa versione non sa mostrare: resta com’è nel file e qui non si può modificare.'), 'warn');
}

/** Stores the ids just given to a chapter loaded without them. */
function storeRepairedIds(editor: Editor, chapterId: string, ownContent: { current: DocNode | null }): void {
  const content = stripNodeAttrs(editor.getJSON() as DocNode);
  ownContent.current = content;
  useAppStore.getState().adoptBlockIds(chapterId, content);
}
