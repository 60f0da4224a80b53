import type { EditorState } from '@tiptap/pm/state';
import { NodeSelection, Plugin, PluginKey } from '@tiptap/pm/state';

/** Keys that only move or modify: they never change the text. */
const PASSING_KEYS = new Set([
  'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown',
  'Shift', 'Alt', 'Control', 'Meta', 'Escape', 'Tab', 'CapsLock',
]);
/** Copy, select all, undo, redo. */
const PASSING_SHORTCUTS = new Set(['c', 'a', 'z', 'y']);

/** Whether the selection is a PDF page or a range that contains one. */
export function selectionTouchesPdfPage(state: EditorState): boolean {
  const { selection } = state;
  if (selection instanceof NodeSelection) return selection.node.type.name === 'pdfPage';
  if (selection.empty) return false;
  let found = false;
  state.doc.nodesBetween(selection.from, selection.to, (node) => {
    if (node.type.name === 'pdfPage') found = true;
    return !found;
  });
  return found;
}

function passes(event: KeyboardEvent): boolean {
  if (PASSING_KEYS.has(event.key)) return true;
  return (event.ctrlKey || event.metaKey) && PASSING_SHORTCUTS.has(event.key.toLowerCase());
}

/** Keeps attached PDF pages out of reach of typing: they leave the text only by their own button or undo. */
export function pdfPageLock(): Plugin {
  return new Plugin({
    key: new PluginKey('pdfPageLock'),
    props: {
      handleKeyDown: (view, event) => selectionTouchesPdfPage(view.state) && !passes(event),
      handleTextInput: (view) => selectionTouchesPdfPage(view.state),
      handlePaste: (view) => selectionTouchesPdfPage(view.state),
      handleDOMEvents: {
        cut: (view, event) => refuse(view.state, event),
        beforeinput: (view, event) => refuse(view.state, event),
      },
    },
  });
}

function refuse(state: EditorState, event: Event): boolean {
  if (!selectionTouchesPdfPage(state)) return false;
  event.preventDefault();
  return true;
}
