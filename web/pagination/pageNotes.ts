// Footnote numbers of sections that number their footnotes afresh on each page: a reference shows
// its section's start number plus the count of such footnotes placed before it on its page in the
// pass before. The first pass knows no pages and shows none.
import type { PassResult } from './pass/types';
import type { NoteReference } from './model/content';
import { itemsOf, type DocumentModel } from './model/readModel';
import { NUMBER_FORMATS, writeNumber } from './numberFormats';

/** The number a reference numbered on its page shows in this pass; undefined for any other reference. */
export function createPageNoteNumbers(model: DocumentModel, previous: PassResult | undefined): (ref: NoteReference) => string | undefined {
  // The layout keys each note reference's place by its count among all note references in reading order.
  const keys = new Map<NoteReference, string>();
  for (const item of itemsOf(model.blocks)) if (item.kind === 'noteReference') keys.set(item, `${item.note} ${keys.size + 1}`);
  const numberedOnPage = [...keys].filter(([ref]) => ref.numberedOnEachPage).map(([, key]) => key);

  return (ref) => {
    if (!ref.numberedOnEachPage) return undefined;
    const place = previous?.places.get(keys.get(ref) ?? '');
    const rules = place && model.footnotesOnEachPage[place.section];
    if (!place || !rules) return '';
    const before = numberedOnPage.filter((key) => {
      const other = previous?.places.get(key);
      return other !== undefined && other.page === place.page && other.order < place.order;
    }).length;
    const number = rules.start + before;
    return writeNumber(NUMBER_FORMATS, rules.format, number) ?? String(number);
  };
}
