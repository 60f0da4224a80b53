// The chapter list of the side menu: select, reorder (drag and drop or buttons), number, add, delete.
import { memo, useMemo } from 'react';
import { DndContext, KeyboardSensor, PointerSensor, closestCenter, useSensor, useSensors, type DragEndEvent, type Modifier } from '@dnd-kit/core';
import { SortableContext, sortableKeyboardCoordinates, useSortable, verticalListSortingStrategy } from '@dnd-kit/sortable';
import { CSS } from '@dnd-kit/utilities';
import { ArrowDown, ArrowUp, GripVertical, Hash, Plus, Trash2 } from 'lucide-react';
import { useAppStore } from '../../document/store';
import type { Chapter } from '../../document/project';
import { wordsPerPage } from '../../document/text';
import { cachedChapterStats } from '../chapterFigures';
import { uiLocale, useTranslate } from '../../i18n';

/** Vertical movement only, and never outside the list. */
const inListVertically: Modifier = ({ transform, draggingNodeRect, containerNodeRect }) => {
  if (!draggingNodeRect || !containerNodeRect) return { ...transform, x: 0 };
  const minY = containerNodeRect.top - draggingNodeRect.top;
  const maxY = containerNodeRect.bottom - draggingNodeRect.bottom;
  return { ...transform, x: 0, y: Math.min(Math.max(transform.y, minY), maxY) };
};

interface RowProps {
  chapter: Chapter;
  index: number;
  count: number;
  number: string;
  current: boolean;
  pages: { value: number; measured: boolean };
  words: number;
}

function ChapterRow({ chapter, index, count, number, current, pages, words }: RowProps) {
  const t = useTranslate();
  const { selectChapter, moveChapter, updateChapter, removeChapter } = useAppStore.getState();
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, transform, transition, isDragging } = useSortable({ id: chapter.id });
  const title = chapter.title || t('Senza titolo');
  const remove = () => {
    if (window.confirm(t('Eliminare il capitolo «{title}»? L’operazione non si può annullare.', { title }))) removeChapter(chapter.id);
  };
  return (
    <li
      ref={setNodeRef}
      className={`chapter-row${current ? ' is-current' : ''}${isDragging ? ' is-dragging' : ''}`}
      style={{ transform: CSS.Transform.toString(transform), transition }}
      onClick={() => selectChapter(chapter.id)}
    >
      <button
        type="button"
        ref={setActivatorNodeRef}
        className="chapter-grip icon-button"
        aria-label={t('Sposta il capitolo {title}', { title })}
        {...attributes}
        {...listeners}
      >
        <GripVertical size={14} aria-hidden />
      </button>
      <span className="chapter-number" title={number ? `${t('Capitolo')} ${number}` : t('Non numerato')}>
        {number || '–'}
      </span>
      <span className="chapter-main">
        <span className="chapter-name" dir="auto">{title}</span>
        <span className="chapter-figures small muted">
          <span title={pages.measured ? t('Pagine misurate nell’anteprima di stampa') : t('Pagine stimate: il numero esatto compare dopo l’anteprima PDF')}>
            {pages.measured ? '' : '~'}
            {pages.value} {pages.value === 1 ? t('pag.') : t('pagg.')}
          </span>
          {' · '}
          {words.toLocaleString(uiLocale())} {words === 1 ? t('parola') : t('parole')}
        </span>
      </span>
      <span className="chapter-tools" onClick={(event) => event.stopPropagation()}>
        <button type="button" className="icon-button" title={t('Sposta su')} aria-label={t('Sposta su')} disabled={index === 0} onClick={() => moveChapter(index, index - 1)}>
          <ArrowUp size={14} aria-hidden />
        </button>
        <button type="button" className="icon-button" title={t('Sposta giù')} aria-label={t('Sposta giù')} disabled={index === count - 1} onClick={() => moveChapter(index, index + 1)}>
          <ArrowDown size={14} aria-hidden />
        </button>
        <button
          type="button"
          className={`icon-button${chapter.numbered ? ' is-active' : ''}`}
          title={chapter.numbered ? t('Numerato: clic per escluderlo dalla numerazione') : t('Non numerato: clic per numerarlo')}
          aria-label={chapter.numbered ? t('Numerato: clic per escluderlo dalla numerazione') : t('Non numerato: clic per numerarlo')}
          aria-pressed={chapter.numbered}
          onClick={() => updateChapter(chapter.id, { numbered: !chapter.numbered })}
        >
          <Hash size={14} aria-hidden />
        </button>
        <button type="button" className="icon-button" title={t('Elimina capitolo')} aria-label={t('Elimina capitolo')} disabled={count === 1} onClick={remove}>
          <Trash2 size={14} aria-hidden />
        </button>
      </span>
    </li>
  );
}

// Memoised: the side menu around it redraws for counts the list does not show.
export const ChapterSidebar = memo(function ChapterSidebar() {
  const t = useTranslate();
  const chapters = useAppStore((s) => s.project?.chapters);
  const fontSize = useAppStore((s) => s.project?.meta.fontSize);
  const lineHeight = useAppStore((s) => s.project?.meta.lineHeight);
  const currentId = useAppStore((s) => s.currentChapterId ?? s.project?.chapters[0]?.id ?? null);
  const numbers = useAppStore((s) => s.outline.chapterNumber);
  const measured = useAppStore((s) => s.measuredPages);
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 4 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const wpp = fontSize !== undefined && lineHeight !== undefined ? wordsPerPage(fontSize, lineHeight) : 330;
  const stats = useMemo(() => (chapters ?? []).map((chapter) => cachedChapterStats(chapter, wpp)), [chapters, wpp]);
  if (!chapters) return null;

  const onDragEnd = ({ active, over }: DragEndEvent) => {
    if (!over || active.id === over.id) return;
    const from = chapters.findIndex((c) => c.id === active.id);
    const to = chapters.findIndex((c) => c.id === over.id);
    if (from >= 0 && to >= 0) useAppStore.getState().moveChapter(from, to);
  };

  return (
    <section className="chapter-sidebar">
      <header className="chapter-sidebar-header">
        <h2>{t('Capitoli')}</h2>
        <button
          type="button"
          className="icon-button"
          title={t('Aggiungi capitolo dopo quello aperto')}
          aria-label={t('Aggiungi capitolo dopo quello aperto')}
          onClick={() => useAppStore.getState().addChapter(currentId)}
        >
          <Plus size={16} aria-hidden />
        </button>
      </header>
      <DndContext sensors={sensors} collisionDetection={closestCenter} modifiers={[inListVertically]} onDragEnd={onDragEnd}>
        <SortableContext items={chapters.map((c) => c.id)} strategy={verticalListSortingStrategy}>
          <ol className="chapter-list">
            {chapters.map((chapter, index) => {
              const measure = measured[chapter.id];
              const isMeasured = !!measure && measure.words === stats[index].words;
              return (
                <ChapterRow
                  key={chapter.id}
                  chapter={chapter}
                  index={index}
                  count={chapters.length}
                  number={numbers[chapter.id] ?? ''}
                  current={chapter.id === currentId}
                  pages={{ value: isMeasured ? measure.pages : stats[index].pages, measured: isMeasured }}
                  words={stats[index].words}
                />
              );
            })}
          </ol>
        </SortableContext>
      </DndContext>
    </section>
  );
});
