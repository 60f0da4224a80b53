// Page numbers as the page shows them, and the places where bookmarks, fields and note
// references land.
import type { NoteReference } from '../model/content';
import type { Section } from '../model/sections';
import { PAGE_NUMBER_FORMATS, writeNumber } from '../numberFormats';
import { recordReason, section, type Pass } from './state';
import type { Place } from './types';

/** Where a bookmark lies from a reference to it: on another page, or above or below on the same one. */
export const relativePosition = (place: Place, own: Place) =>
  place.page !== own.page ? `on page ${place.text}` : place.order < own.order ? 'above' : 'below';

export function pageText(p: Pass, s: Section, n: number): string {
  let text = writeNumber(PAGE_NUMBER_FORMATS, s.numberFormat, n);
  if (text === undefined) {
    recordReason(p, 'pageNumberFormatIsnt');
    text = String(n);
  }
  const chapter = s.chapters ? p.flow.chapters[s.chapters.level] : undefined;
  return chapter !== undefined ? `${chapter}${s.chapters!.separator}${text}` : text;
}

export function placeMarkers(p: Pass, markers: readonly string[], notes: readonly NoteReference[]) {
  const { flow, result } = p;
  for (const marker of markers) {
    let key = marker;
    const note = notes.find((n) => marker === `${n.note} ${n.id}`);
    if (note) {
      key = p.noteKeys.get(note) ?? `${note.note} ${++flow.noteCounter}`;
      p.noteKeys.set(note, key);
    }
    if (result.places.has(key)) continue;
    const text = pageText(p, section(p), flow.pageNumber);
    result.places.set(key, { page: flow.page, pageNumber: flow.pageNumber, text, section: flow.section, order: flow.order++ });
    p.placedKeys.push(key);
    if (!key.startsWith('field ') && !note) {
      result.bookmarks.set(key, text);
      result.bookmarkNumbers.set(key, flow.pageNumber);
    }
  }
}
