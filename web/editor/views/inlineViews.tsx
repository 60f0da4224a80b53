// In-editor chips of the inline own nodes: footnote, cite, anchor, cross-reference.
import { NodeViewWrapper, type ReactNodeViewProps } from '@tiptap/react';
import { Bookmark } from 'lucide-react';
import { useAppStore } from '../../document/store';
import { runsToText } from '../../export/runs';
import type { NotesIndex } from '../../export/notes';
import { useTranslate } from '../../i18n';
import { isMac } from '../../shell/platform';
import { focusNoteField } from './notesArea';
import { useNotesIndex } from '../useNotesIndex';

const attr = (props: ReactNodeViewProps, name: string) => {
  const value = props.node.attrs[name];
  return typeof value === 'string' ? value : '';
};

/** The formatted text of a note entry anywhere in the thesis, or "". */
function noteText(index: NotesIndex, id: string): string {
  for (const entries of index.byChapter.values()) {
    const entry = entries.find((e) => e.id === id);
    if (entry) return runsToText(entry.text);
  }
  return '';
}

export function FootnoteView(props: ReactNodeViewProps) {
  const t = useTranslate();
  const id = attr(props, 'id');
  const text = attr(props, 'text');
  const number = useNotesIndex((index) => index.numbers.get(id));
  return (
    <NodeViewWrapper
      as="sup"
      className={`note-chip${props.selected ? ' is-selected' : ''}`}
      title={`${text || t('Nota vuota')}\n${t('Clic per modificare')}`}
      onClick={() => focusNoteField(id)}
    >
      {number ?? '?'}
    </NodeViewWrapper>
  );
}

export function CiteView(props: ReactNodeViewProps) {
  const t = useTranslate();
  const id = attr(props, 'id');
  const sourceId = attr(props, 'sourceId');
  const exists = useAppStore((s) => !!s.project?.sources.some((source) => source.id === sourceId));
  const noteStyle = useNotesIndex((index) => index.noteStyle);
  const number = useNotesIndex((index) => index.numbers.get(id));
  const text = useNotesIndex((index) => (index.noteStyle ? noteText(index, id) : runsToText(index.inline.get(id) ?? [])));
  const title = exists ? `${text}\n${t('Doppio clic per modificare')}` : t('La fonte di questa citazione è stata eliminata');
  const className = `cite-chip${noteStyle ? ' is-note' : ''}${exists ? '' : ' is-broken'}${props.selected ? ' is-selected' : ''}`;
  const Tag = noteStyle ? 'sup' : 'span';
  return (
    <NodeViewWrapper
      as={Tag}
      className={className}
      title={title}
      onDoubleClick={() => useAppStore.getState().openDialog('cite', { citeId: id })}
    >
      {noteStyle ? (number ?? '?') : text || '(…)'}
    </NodeViewWrapper>
  );
}

export function AnchorView(props: ReactNodeViewProps) {
  const label = attr(props, 'label');
  return (
    <NodeViewWrapper as="span" className={`anchor-chip${props.selected ? ' is-selected' : ''}`} title={`Segnalibro: ${label}`}>
      <Bookmark size={12} aria-hidden />
      {label}
    </NodeViewWrapper>
  );
}

export function XrefView(props: ReactNodeViewProps) {
  const t = useTranslate();
  const target = attr(props, 'target');
  const label = useAppStore((s) => s.outline.targets[target]?.label);
  const title = useAppStore((s) => s.outline.targets[target]?.title);
  if (label === undefined) {
    return (
      <NodeViewWrapper as="span" className="xref-chip is-broken" title={t('Il punto di arrivo di questo rimando è stato eliminato')}>
        rimando non valido
      </NodeViewWrapper>
    );
  }
  const go = () => useAppStore.getState().navigateTo(target);
  return (
    <NodeViewWrapper
      as="span"
      className={`xref-chip${props.selected ? ' is-selected' : ''}`}
      title={t('Vai a: {title}  ({key}+clic)', { title: title ?? '', key: isMac() ? '⌘' : 'Ctrl' })}
      onClick={(event: React.MouseEvent) => {
        if (event.ctrlKey || event.metaKey) go();
      }}
      onDoubleClick={go}
    >
      {label}
    </NodeViewWrapper>
  );
}
