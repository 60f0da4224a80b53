// Paste and drop on the chapter body: images go to the image manager, notes and resources
// dragged from their panels become text; everything else is left to the editor.
import type { Editor } from '@tiptap/core';
import type { Slice } from '@tiptap/pm/model';
import type { EditorView } from '@tiptap/pm/view';
import { useAppStore } from '../document/store';
import { getImageFileImporter } from './extensionPoints';
import { textToParagraphs } from './pasteHtml';
import { isSafeLinkUrl } from '../document/safeUrl';
import { selectionTouchesPdfPage } from './pdfPageLock';
import { adoptFigureSources, isAdoptableSrc, type FigureSource } from './import/figureImages';

export const NOTE_MIME = 'application/x-scriptor-note';
/** The data type of an image manager thumbnail dragged into the text. */
export const IMAGE_DRAG_TYPE = 'application/x-scriptor-image';
export const IMAGE_MIME = IMAGE_DRAG_TYPE;
export const RESOURCE_MIME = 'application/x-scriptor-resource';

const imageFilesOf = (data: DataTransfer | null) => Array.from(data?.files ?? []).filter((file) => file.type.startsWith('image/'));

/** Inserts one figure per new image at pos (else at the cursor), in order. */
async function insertImageFiles(editor: Editor, files: File[], pos: number | null): Promise<void> {
  const importer = getImageFileImporter();
  if (!importer) return;
  const images = await importer(files);
  if (editor.isDestroyed || images.length === 0) return;
  const figures = images.map((image) => ({ type: 'figure', attrs: { imageId: image.id, caption: image.name } }));
  const chain = editor.chain().focus();
  (pos === null ? chain.insertContent(figures) : chain.insertContentAt(pos, figures)).run();
}

export function handleEditorPaste(editor: Editor, event: ClipboardEvent): boolean {
  const files = imageFilesOf(event.clipboardData);
  // Over an attached PDF page the lock refuses the paste: a figure must not replace the page.
  if (files.length === 0 || !getImageFileImporter() || selectionTouchesPdfPage(editor.state)) return false;
  event.preventDefault();
  void insertImageFiles(editor, files, null);
  return true;
}

/** Points the chapter's figures showing an adopted src at their picture in the manager. */
function pointFiguresAt(editor: Editor, adopted: Map<string, string | null>): void {
  if (editor.isDestroyed) return;
  const { tr } = editor.state;
  editor.state.doc.descendants((node, pos) => {
    const imageId = node.type.name === 'figure' && !node.attrs.imageId ? adopted.get(node.attrs.src) : undefined;
    if (imageId) tr.setNodeMarkup(pos, undefined, { ...node.attrs, imageId, src: null });
  });
  // Part of the paste, not a step of its own to undo.
  if (tr.docChanged) editor.view.dispatch(tr.setMeta('addToHistory', false));
}

/**
 * Pictures in pasted or dropped content (web pages, word processors) go to the image manager
 * once they are had; meanwhile, and for good when they cannot be had, their figures show a
 * placeholder with the address. Returns the slice unchanged.
 */
export function adoptPastedImages(editor: Editor, slice: Slice): Slice {
  const figures: FigureSource[] = [];
  slice.content.descendants((node) => {
    const src: unknown = node.attrs.src;
    if (node.type.name === 'figure' && !node.attrs.imageId && isAdoptableSrc(src)) {
      figures.push({ src, caption: String(node.attrs.caption ?? '') });
    }
  });
  if (figures.length > 0) void adoptFigureSources(figures).then((adopted) => pointFiguresAt(editor, adopted));
  return slice;
}

/**
 * A plain click on a link in the text only places the cursor. Where the text cannot be edited the
 * browser would otherwise follow the link and take the whole application away with it; with Ctrl,
 * Shift or Meta held the link still opens elsewhere (on the desktop in the system's browser).
 */
export function handleEditorClick(event: MouseEvent): boolean {
  if (event.button !== 0 || event.ctrlKey || event.shiftKey || event.metaKey) return false;
  const target = event.target instanceof Element ? event.target : null;
  if (target?.closest('a[href]')) event.preventDefault();
  return false;
}

/** Text linked to an address: the shared form of resources inserted into the text. */
export function linkedText(text: string, url: string) {
  return { type: 'text', text, marks: isSafeLinkUrl(url) ? [{ type: 'link', attrs: { href: url } }] : [] };
}

export function handleEditorDrop(editor: Editor, view: EditorView, event: DragEvent, moved: boolean): boolean {
  if (moved) return false;
  const data = event.dataTransfer;
  if (!data) return false;
  const at = view.posAtCoords({ left: event.clientX, top: event.clientY });
  const pos = at ? at.pos : editor.state.selection.from;
  const store = useAppStore.getState();
  const project = store.project;
  const noteId = data.getData(NOTE_MIME);
  const imageId = data.getData(IMAGE_DRAG_TYPE);
  const resourceId = data.getData(RESOURCE_MIME);

  if (noteId && project) {
    const note = project.notes.find((n) => n.id === noteId);
    if (!note) return false;
    event.preventDefault();
    editor.chain().focus().insertContentAt(pos, textToParagraphs(note.text)).run();
    store.updateNote(note.id, { used: true });
    return true;
  }
  if (imageId && project) {
    const image = project.images.find((i) => i.id === imageId);
    event.preventDefault();
    editor.chain().focus().insertContentAt(pos, { type: 'figure', attrs: { imageId, caption: image?.name ?? '' } }).run();
    return true;
  }
  if (resourceId && project) {
    const resource = project.resources.find((r) => r.id === resourceId);
    if (!resource) return false;
    event.preventDefault();
    editor.chain().focus().insertContentAt(pos, linkedText(resource.title || resource.url, resource.url)).run();
    return true;
  }
  const files = imageFilesOf(data);
  if (files.length > 0 && getImageFileImporter()) {
    event.preventDefault();
    void insertImageFiles(editor, files, pos);
    return true;
  }
  return false;
}
