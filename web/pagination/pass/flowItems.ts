// The flow's items: the body's blocks in reading order, each section followed by the endnotes it prints.
import type { NoteReference, Paragraph, Table } from '../model/content';
import { itemsOf, type DocumentModel } from '../model/readModel';
import type { FlowItem } from './state';

/** The body's blocks, with the endnote separator and the endnotes referred to so far after each section that prints them. */
export function flowItems(model: DocumentModel): FlowItem[] {
  const items: FlowItem[] = [];
  const after = new Set(model.endnotesAfter);
  const lastSection = model.sections.length - 1;
  let pending: NoteReference[] = [];
  const flush = (section: number) => {
    if (!pending.length) return;
    for (const block of model.endnotes.separator ?? []) items.push({ block, section, story: 'endnoteSeparator' });
    for (const ref of pending) {
      const label = ref.label ?? String(ref.number ?? '');
      for (const block of model.endnotes.notes.get(ref.id) ?? []) items.push({ block, section, story: 'endnote', noteLabel: label });
    }
    pending = [];
  };
  const { blocks } = model;
  blocks.forEach((block, i) => {
    const section = block.kind === 'unsupported' ? items[items.length - 1]?.section ?? 0 : block.section;
    items.push({ block, section, story: 'body' });
    for (const item of itemsOf([block])) if (item.kind === 'noteReference' && item.note === 'endnote') pending.push(item);
    // Looked up in place: a copy of the rest of the blocks for every block grows with the square of a long document.
    let nextIndex = i + 1;
    while (blocks[nextIndex]?.kind === 'unsupported') nextIndex++;
    const next = blocks[nextIndex];
    const endsSection = next === undefined || (next as Paragraph | Table).section !== section;
    if (endsSection && (after.has(section) || next === undefined)) flush(next === undefined ? Math.min(section, lastSection) : section);
  });
  return items;
}
