// What the lines and rows of a pass are broken and measured with: fields show what the pass
// before found, notes their numbers, and the section's grid and the document's settings apply.
import type { FieldItem, NoteReference, Table } from '../model/content';
import type { Section } from '../model/sections';
import type { LineContext } from '../lines';
import { withCapitals } from '../numberFormats';
import { readTable, type TableModel } from '../tables';
import { relativePosition } from './markers';
import { recordReason, section, type Pass } from './state';

export const labelOf = (p: Pass, ref: NoteReference) => ref.label ?? (ref.number !== undefined ? String(ref.number) : p.pageNoteNumber(ref) ?? '');

function characterGrid(p: Pass, s: Section): LineContext['characterGrid'] {
  if (!s.characterGrid) return undefined;
  const { space, snapsToCharacters } = s.characterGrid;
  // Characters snap to cells one default character wide, widened by the grid's space.
  return snapsToCharacters ? { space, pitch: p.defaultSize + space } : { space };
}

export function lineContext(p: Pass): LineContext {
  const { model, options } = p;
  return {
    fieldText: (field) => fieldText(p, field),
    ...(section(p).characterGrid ? { characterGrid: characterGrid(p, section(p))! } : {}),
    ...(model.feLayout ? { feLayout: true } : {}),
    ...(options.averageWidth ? { averageWidth: options.averageWidth } : {}),
    decimalSymbol: model.decimalSymbol,
    noteText: (ref) => (ref.id === '' ? p.noteLabel : labelOf(p, ref)),
    defaultTabStop: model.defaultTabStop,
    ...(options.mathFont ? { mathFont: options.mathFont } : {}),
    ...(section(p).linePitch ? { linePitch: section(p).linePitch } : {}),
    autoHyphenation: model.hyphenation.auto,
    hyphenateCapitals: model.hyphenation.capitals,
    compatibilityMode: model.compatibilityMode,
  };
}

function fieldText(p: Pass, field: FieldItem): string {
  const { previous, earlier } = p.options;
  const own = previous?.places.get(`field ${field.index}`);
  let text = '';
  switch (field.type) {
    case 'PAGEREF': {
      const bookmark = field.bookmark ?? '';
      const place = previous?.places.get(bookmark) ?? earlier?.get(bookmark);
      if (field.relative) {
        if (place && own) text = relativePosition(place, own);
      } else text = previous?.bookmarks.get(bookmark) ?? '';
      break;
    }
    case 'NUMPAGES': text = previous?.pageCount !== undefined ? String(previous.pageCount) : ''; break;
    case 'SECTIONPAGES': {
      const count = previous?.sectionPageCounts[p.flow.section];
      text = count !== undefined ? String(count) : '';
      break;
    }
    case 'PAGE': text = own?.text ?? ''; break;
    case 'SECTION': text = String(p.flow.section + 1); break;
    default: text = '';
  }
  return withCapitals(text, field.capitals) ?? text;
}

export function tableModel(p: Pass, block: Table): TableModel {
  const table = readTable(block, p.model.styles);
  for (const id of table.reasons) recordReason(p, id);
  return table;
}
