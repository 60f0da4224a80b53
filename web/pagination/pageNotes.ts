// Footnote numbers of sections that number their footnotes afresh on each page: a reference shows
// its section's start number plus the count of such footnotes placed before it on its page in the
// pass before. The first pass knows no pages and shows none.
import type { PassResult, Place } from './pass/types';
import type { NoteReference } from './model/content';
import { itemsOf, type DocumentModel } from './model/readModel';
import { NUMBER_FORMATS, writeNumber } from './numberFormats';

/** The layout keys each note reference's place by its count among all note references in reading order. */
function referenceKeys(model: DocumentModel): Map<NoteReference, string> {
  const keys = new Map<NoteReference, string>();
  for (const item of itemsOf(model.blocks)) if (item.kind === 'noteReference') keys.set(item, `${item.note} ${keys.size + 1}`);
  return keys;
}

/** The number a reference numbered on its page shows in this pass; undefined for any other reference. */
export function createPageNoteNumbers(model: DocumentModel, previous: PassResult | undefined): (ref: NoteReference) => string | undefined {
  const keys = referenceKeys(model);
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

const sameRules = (a: DocumentModel['footnotesOnEachPage'][number], b: DocumentModel['footnotesOnEachPage'][number]) =>
  a?.start === b?.start && a?.format === b?.format;

/**
 * Whether a reference numbered on its page follows, on the page the pass before put it on, a
 * footnote of a section numbered otherwise: Word's count there is not reproduced.
 */
export function createPageNoteCheck(model: DocumentModel, previous: PassResult | undefined): (ref: NoteReference) => boolean {
  const keys = referenceKeys(model);
  // The footnotes of each page of the pass before.
  const onPage = new Map<number, Place[]>();
  for (const [ref, key] of keys) {
    const place = ref.note === 'footnote' ? previous?.places.get(key) : undefined;
    if (!place) continue;
    const placed = onPage.get(place.page);
    if (placed) placed.push(place);
    else onPage.set(place.page, [place]);
  }
  return (ref) => {
    const place = ref.numberedOnEachPage ? previous?.places.get(keys.get(ref) ?? '') : undefined;
    if (!place) return false;
    const rules = model.footnotesOnEachPage[place.section];
    return (onPage.get(place.page) ?? []).some((other) => other.order < place.order && other.section !== place.section
      && !sameRules(model.footnotesOnEachPage[other.section], rules));
  };
}
