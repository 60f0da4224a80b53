// The formatting toolbar above the sheet.
import type { Editor } from '@tiptap/core';
import { useEditorState } from '@tiptap/react';
import {
  AlignCenter, AlignJustify, AlignLeft, AlignRight, Bold, Bookmark, Film, Image, Italic, Link2, List, ListOrdered,
  Minus, Quote, Redo2, RemoveFormatting, Strikethrough, Underline, Undo2,
} from 'lucide-react';
import { useAppStore } from '../document/store';
import { registeredToolbarButtons, registeredToolbarGroups } from './extensionPoints';
import { ToolButton } from './ToolButton';
import { shortcutLabel } from '../shell/platform';
import { useTranslate } from '../i18n';
import { askBookmark, clearFormatting } from './editorActions';
import { insertFootnoteAtCursor } from './insertFootnote';
import { ZOOM_LEVELS } from './zoom';
import { WHITE, paperBackground } from '../export/paper';

type Align = 'left' | 'center' | 'right' | 'justify';

const withShortcut = (title: string, key: string) => `${title} (${shortcutLabel(key)})`;

function useToolbarState(editor: Editor) {
  return useEditorState({
    editor,
    selector: ({ editor: e }) => ({
      canUndo: e.can().undo(),
      canRedo: e.can().redo(),
      style: e.isActive('heading', { level: 2 }) ? 'h2' : e.isActive('heading', { level: 3 }) ? 'h3' : 'p',
      bold: e.isActive('bold'),
      italic: e.isActive('italic'),
      underline: e.isActive('underline'),
      strike: e.isActive('strike'),
      align: ((['left', 'center', 'right'] as const).find((a) => e.isActive({ textAlign: a })) ?? 'justify') as Align,
      bulletList: e.isActive('bulletList'),
      orderedList: e.isActive('orderedList'),
      blockquote: e.isActive('blockquote'),
    }),
  });
}

export function EditorToolbar({ editor, zoom, onZoom }: { editor: Editor; zoom: number; onZoom: (zoom: number) => void }) {
  const t = useTranslate();
  const state = useToolbarState(editor);
  const paperColor = useAppStore((s) => (s.project ? paperBackground(s.project.layout) : WHITE));
  const store = useAppStore.getState;
  const chain = () => editor.chain().focus();
  const setStyle = (style: string) => {
    if (style === 'p') chain().setParagraph().run();
    else chain().setHeading({ level: style === 'h2' ? 2 : 3 }).run();
  };
  const align = (value: Align) => chain().setTextAlign(value).run();

  return (
    <div className="editor-toolbar" role="toolbar">
      <div className="tool-group">
        <ToolButton title={t('Annulla ({shortcut})', { shortcut: shortcutLabel('Z') })} disabled={!state.canUndo} onRun={() => chain().undo().run()}>
          <Undo2 size={16} aria-hidden />
        </ToolButton>
        <ToolButton title={t('Ripeti')} disabled={!state.canRedo} onRun={() => chain().redo().run()}>
          <Redo2 size={16} aria-hidden />
        </ToolButton>
      </div>
      <div className="tool-group">
        <select className="tool-select" title={t('Stile del paragrafo')} aria-label={t('Stile del paragrafo')} value={state.style} onChange={(e) => setStyle(e.target.value)}>
          <option value="p">{t('Testo')}</option>
          <option value="h2">{t('Paragrafo (1.1)')}</option>
          <option value="h3">{t('Sottoparagrafo (1.1.1)')}</option>
        </select>
      </div>
      <div className="tool-group">
        <ToolButton title={withShortcut(t('Grassetto'), 'B')} active={state.bold} onRun={() => chain().toggleBold().run()}>
          <Bold size={16} aria-hidden />
        </ToolButton>
        <ToolButton title={withShortcut(t('Corsivo'), 'I')} active={state.italic} onRun={() => chain().toggleItalic().run()}>
          <Italic size={16} aria-hidden />
        </ToolButton>
        <ToolButton title={withShortcut(t('Sottolineato'), 'U')} active={state.underline} onRun={() => chain().toggleUnderline().run()}>
          <Underline size={16} aria-hidden />
        </ToolButton>
        <ToolButton title={t('Barrato')} active={state.strike} onRun={() => chain().toggleStrike().run()}>
          <Strikethrough size={16} aria-hidden />
        </ToolButton>
        <ToolButton title={t('Rimuovi formattazione')} onRun={() => clearFormatting(editor)}>
          <RemoveFormatting size={16} aria-hidden />
        </ToolButton>
      </div>
      <div className="tool-group">
        <ToolButton title={t('Allinea a sinistra')} active={state.align === 'left'} onRun={() => align('left')}>
          <AlignLeft size={16} aria-hidden />
        </ToolButton>
        <ToolButton title={t('Centra')} active={state.align === 'center'} onRun={() => align('center')}>
          <AlignCenter size={16} aria-hidden />
        </ToolButton>
        <ToolButton title={t('Allinea a destra')} active={state.align === 'right'} onRun={() => align('right')}>
          <AlignRight size={16} aria-hidden />
        </ToolButton>
        <ToolButton title={t('Giustifica')} active={state.align === 'justify'} onRun={() => align('justify')}>
          <AlignJustify size={16} aria-hidden />
        </ToolButton>
      </div>
      <div className="tool-group">
        <ToolButton title={t('Elenco puntato')} active={state.bulletList} onRun={() => chain().toggleBulletList().run()}>
          <List size={16} aria-hidden />
        </ToolButton>
        <ToolButton title={t('Elenco numerato')} active={state.orderedList} onRun={() => chain().toggleOrderedList().run()}>
          <ListOrdered size={16} aria-hidden />
        </ToolButton>
        <ToolButton title={t('Citazione')} active={state.blockquote} onRun={() => chain().toggleBlockquote().run()}>
          <Quote size={16} aria-hidden />
        </ToolButton>
        <ToolButton title={t('Linea separatrice')} onRun={() => chain().setHorizontalRule().run()}>
          <Minus size={16} aria-hidden />
        </ToolButton>
      </div>
      <div className="tool-group">
        <ToolButton title={withShortcut(t('Link esterno'), 'K')} onRun={() => store().openDialog('link')}>
          <Link2 size={16} aria-hidden />
        </ToolButton>
        <ToolButton title={t('Immagine')} onRun={() => store().setPanel('images')}>
          <Image size={16} aria-hidden />
        </ToolButton>
        <ToolButton title={t('Video')} onRun={() => store().openDialog('video')}>
          <Film size={16} aria-hidden />
        </ToolButton>
      </div>
      <div className="tool-group">
        <ToolButton title={t('Segnalibro: un punto a cui rimandare')} onRun={() => askBookmark(editor)}>
          <Bookmark size={16} aria-hidden />
        </ToolButton>
        <ToolButton title={t('Rimando interno (vedi § 3.2, Fig. 2.1…)')} label={t('Rimando')} onRun={() => store().openDialog('xref')}>
          <span aria-hidden>§</span>
        </ToolButton>
      </div>
      <div className="tool-group">
        <ToolButton title={withShortcut(t('Cita una fonte della bibliografia'), '⇧C')} label={t('Cita')} onRun={() => store().openDialog('cite')}>
          <span aria-hidden>“”</span>
        </ToolButton>
        <ToolButton title={withShortcut(t('Nota a piè di pagina'), '⇧N')} label={t('Nota')} onRun={insertFootnoteAtCursor}>
          <sup aria-hidden>1</sup>
        </ToolButton>
      </div>
      <div className="tool-group">
        {registeredToolbarButtons().map((Button, i) => (
          <Button key={i} editor={editor} />
        ))}
      </div>
      {registeredToolbarGroups().map((Group, i) => (
        <div key={i} className="tool-group">
          <Group editor={editor} />
        </div>
      ))}
      <div className="tool-group tool-end">
        <button
          type="button"
          className="paper-swatch"
          title={t('Colore del foglio')}
          aria-label={t('Colore del foglio')}
          style={{ background: paperColor }}
          onMouseDown={(event) => event.preventDefault()}
          onClick={() => {
            store().openDialog('settings', { tab: 'pagina' });
            setTimeout(() => document.getElementById('colore-foglio')?.scrollIntoView({ block: 'center' }), 80);
          }}
        />
        <select className="tool-select" title={t('Zoom')} aria-label={t('Zoom')} value={zoom} onChange={(e) => onZoom(Number(e.target.value))}>
          {ZOOM_LEVELS.map((level) => (
            <option key={level} value={level}>
              {Math.round(level * 100)} %
            </option>
          ))}
        </select>
      </div>
    </div>
  );
}
