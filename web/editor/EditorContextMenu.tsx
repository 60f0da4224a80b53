// The page's own context menu: one for the editor body, one for text fields, none elsewhere.
// Shift with the right button leaves the web view's menu in place.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { Editor } from '@tiptap/core';
import { useAppStore } from '../document/store';
import { openExternal } from '../document/fileAccess';
import { frameFeature } from './frameFeatures';
import { shortcutLabel } from '../shell/platform';
import { translate } from '../i18n';
import { getActiveEditor } from './activeEditor';
import { askBookmark, selectedText } from './editorActions';
import { insertFootnoteAtCursor } from './insertFootnote';
import { isSafeLinkUrl } from '../document/safeUrl';

export type MenuEntry = { label: string; shortcut?: string; disabled?: boolean; run: () => void } | 'separator';

/** Separators only between two items: never first, last or doubled. */
export function tidySeparators(entries: MenuEntry[]): MenuEntry[] {
  const out: MenuEntry[] = [];
  for (const entry of entries) {
    if (entry === 'separator' && (out.length === 0 || out[out.length - 1] === 'separator')) continue;
    out.push(entry);
  }
  if (out[out.length - 1] === 'separator') out.pop();
  return out;
}

/** A Google web search for the text, its query URL-encoded. */
export function webSearchUrl(text: string): string {
  return `https://www.google.com/search?q=${encodeURIComponent(text)}`;
}

/** The selection as shown in the menu: cut to 22 characters and "…" when longer than 24. */
export function menuQuote(text: string): string {
  return text.length > 24 ? `${text.slice(0, 22)}…` : text;
}

const NON_TEXT_INPUTS = new Set(['checkbox', 'radio', 'range', 'color', 'file', 'button', 'submit', 'reset', 'image']);

function textFieldOf(target: EventTarget | null): HTMLInputElement | HTMLTextAreaElement | null {
  if (target instanceof HTMLTextAreaElement) return target;
  if (target instanceof HTMLInputElement && !NON_TEXT_INPUTS.has(target.type)) return target;
  return null;
}

async function readClipboard(): Promise<{ html: string; text: string }> {
  let html = '';
  try {
    for (const item of await navigator.clipboard.read()) {
      if (item.types.includes('text/html')) html = await (await item.getType('text/html')).text();
      if (html) break;
    }
  } catch {
    // Fall back to plain text below.
  }
  const text = html ? '' : await navigator.clipboard.readText();
  return { html, text };
}

function warnPaste(): void {
  useAppStore.getState().notify(translate('Per incollare usa {k}', { k: shortcutLabel('V') }), 'warn');
}

const stripTags = (html: string) => new DOMParser().parseFromString(html, 'text/html').body.textContent ?? '';

function fieldEntries(field: HTMLInputElement | HTMLTextAreaElement): MenuEntry[] {
  const hasSelection = (field.selectionStart ?? 0) !== (field.selectionEnd ?? 0);
  const readOnly = field.readOnly || field.disabled;
  return [
    { label: translate('Taglia'), shortcut: 'X', disabled: !hasSelection || readOnly, run: () => document.execCommand('cut') },
    { label: translate('Copia'), shortcut: 'C', disabled: !hasSelection, run: () => document.execCommand('copy') },
    {
      label: translate('Incolla'),
      shortcut: 'V',
      disabled: readOnly,
      run: () =>
        void readClipboard()
          .then(({ html, text }) => {
            field.focus();
            document.execCommand('insertText', false, html ? stripTags(html) : text);
          })
          .catch(warnPaste),
    },
    'separator',
    { label: translate('Seleziona tutto'), shortcut: 'A', run: () => field.select() },
  ];
}

/** The editor menu for the current selection; items the frozen thesis would refuse are disabled or left out. */
export function editorEntries(editor: Editor): MenuEntry[] {
  const store = useAppStore.getState();
  const writable = !store.project?.frozen && editor.isEditable;
  const text = selectedText(editor);
  const hasSelection = !editor.state.selection.empty;
  const onLink = editor.isActive('link');
  const href = String(editor.getAttributes('link').href ?? '');
  const chain = () => editor.chain().focus();
  const readAloud = frameFeature('toggleReadAloud');
  const dictation = frameFeature('toggleDictation');
  const entries: MenuEntry[] = [
    { label: translate('Taglia'), shortcut: 'X', disabled: !hasSelection || !writable, run: () => document.execCommand('cut') },
    { label: translate('Copia'), shortcut: 'C', disabled: !hasSelection, run: () => document.execCommand('copy') },
    {
      label: translate('Incolla'),
      shortcut: 'V',
      disabled: !writable,
      run: () =>
        void readClipboard()
          .then(({ html, text: plain }) => (html ? editor.view.pasteHTML(html) : editor.view.pasteText(plain)))
          .catch(warnPaste),
    },
    { label: translate('Seleziona tutto'), shortcut: 'A', run: () => chain().selectAll().run() },
    'separator',
  ];
  if (hasSelection && writable) {
    entries.push(
      { label: translate('Grassetto'), shortcut: 'B', run: () => chain().toggleBold().run() },
      { label: translate('Corsivo'), shortcut: 'I', run: () => chain().toggleItalic().run() },
      { label: translate('Sottolineato'), shortcut: 'U', run: () => chain().toggleUnderline().run() },
      'separator',
    );
  }
  if (onLink) {
    entries.push(
      { label: translate('Apri il link'), disabled: !isSafeLinkUrl(href), run: () => void openExternal(href) },
      { label: translate('Modifica link…'), shortcut: 'K', disabled: !writable, run: () => store.openDialog('link') },
      { label: translate('Rimuovi link'), disabled: !writable, run: () => chain().extendMarkRange('link').unsetLink().run() },
    );
  } else {
    entries.push({
      label: hasSelection ? translate('Aggiungi link web…') : translate('Inserisci link web…'),
      shortcut: 'K',
      disabled: !writable,
      run: () => store.openDialog('link'),
    });
  }
  if (writable) {
    entries.push(
      { label: translate('Rimando interno…'), run: () => store.openDialog('xref') },
      { label: translate('Cita una fonte…'), shortcut: '⇧C', run: () => store.openDialog('cite') },
      { label: translate('Nota a piè di pagina'), shortcut: '⇧N', run: insertFootnoteAtCursor },
      { label: translate('Segnalibro qui…'), run: () => askBookmark(editor, text.slice(0, 60)) },
    );
  }
  entries.push('separator');
  if (readAloud) {
    entries.push({
      label: hasSelection ? translate('Leggi ad alta voce la selezione') : translate('Leggi ad alta voce il capitolo'),
      shortcut: '⇧L',
      run: readAloud,
    });
  }
  if (writable && dictation) entries.push({ label: translate('Detta qui'), shortcut: '⇧D', run: dictation });
  entries.push({
    label: translate('Sinonimi e suggerimenti'),
    shortcut: '⇧A',
    run: () => {
      if (useAppStore.getState().panel !== 'assistant') store.setPanel('assistant');
    },
  });
  if (hasSelection) {
    entries.push(
      {
        label: translate('Aggiungi agli appunti'),
        run: () => {
          // A refused note (frozen thesis) has its own warning: no success notice then.
          if (store.addNote(text)) store.notify(translate('Aggiunto agli appunti'));
        },
      },
      { label: translate('Cerca sul web «{text}»', { text: menuQuote(text) }), run: () => void openExternal(webSearchUrl(text)) },
    );
  }
  return entries;
}

/** Moves the caret to the click unless it falls inside the selection. */
function placeCaret(editor: Editor, event: MouseEvent): void {
  const at = editor.view.posAtCoords({ left: event.clientX, top: event.clientY });
  const { from, to } = editor.state.selection;
  if (at && (at.pos < from || at.pos > to)) editor.commands.setTextSelection(at.pos);
  editor.commands.focus();
}

interface MenuState {
  x: number;
  y: number;
  entries: MenuEntry[];
}

const EDGE = 6;

export function EditorContextMenu() {
  const [menu, setMenu] = useState<MenuState | null>(null);
  const ref = useRef<HTMLDivElement>(null);
  const [position, setPosition] = useState<{ left: number; top: number } | null>(null);

  useEffect(() => {
    const onContextMenu = (event: MouseEvent) => {
      if (event.shiftKey) return;
      event.preventDefault();
      const editor = getActiveEditor();
      const target = event.target as Node | null;
      if (editor && target && editor.view.dom.contains(target)) {
        placeCaret(editor, event);
        setMenu({ x: event.clientX, y: event.clientY, entries: tidySeparators(editorEntries(editor)) });
        return;
      }
      const field = textFieldOf(event.target);
      if (field) {
        field.focus();
        setMenu({ x: event.clientX, y: event.clientY, entries: tidySeparators(fieldEntries(field)) });
        return;
      }
      setMenu(null);
    };
    window.addEventListener('contextmenu', onContextMenu);
    return () => window.removeEventListener('contextmenu', onContextMenu);
  }, []);

  useEffect(() => {
    if (!menu) return;
    const close = () => setMenu(null);
    const onMouseDown = (event: MouseEvent) => {
      if (!ref.current?.contains(event.target as Node)) close();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') close();
    };
    window.addEventListener('mousedown', onMouseDown, true);
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('blur', close);
    window.addEventListener('scroll', close, true);
    return () => {
      window.removeEventListener('mousedown', onMouseDown, true);
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('blur', close);
      window.removeEventListener('scroll', close, true);
    };
  }, [menu]);

  // Placed at the pointer, then moved to stay inside the window.
  useLayoutEffect(() => {
    if (!menu || !ref.current) return setPosition(null);
    const { width, height } = ref.current.getBoundingClientRect();
    setPosition({
      left: Math.max(EDGE, Math.min(menu.x, window.innerWidth - width - EDGE)),
      top: Math.max(EDGE, Math.min(menu.y, window.innerHeight - height - EDGE)),
    });
  }, [menu]);

  if (!menu) return null;
  return (
    <div
      ref={ref}
      className="context-menu"
      role="menu"
      style={{ left: position?.left ?? menu.x, top: position?.top ?? menu.y, visibility: position ? 'visible' : 'hidden' }}
    >
      {menu.entries.map((entry, i) =>
        entry === 'separator' ? (
          <div key={i} className="context-menu-separator" role="separator" />
        ) : (
          <button
            key={i}
            type="button"
            role="menuitem"
            className="context-menu-item"
            disabled={entry.disabled}
            onMouseDown={(event) => event.preventDefault()}
            onClick={() => {
              setMenu(null);
              entry.run();
            }}
          >
            <span>{entry.label}</span>
            {entry.shortcut && <span className="context-menu-shortcut">{shortcutLabel(entry.shortcut)}</span>}
          </button>
        ),
      )}
    </div>
  );
}
