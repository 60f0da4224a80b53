import { describe, expect, it } from 'vitest';
import type { WalkContext } from './fieldWalk';
import { fieldResult, formatPageNumber, parsePageField, type PageEstimate } from './pageFields';

const counted: WalkContext = { within: 'counted', enclosing: [], inTextBox: false };

function result(instruction: string, numbers: { page?: number; count?: number } = {}, context = counted) {
  const page = numbers.page ?? 4;
  const estimate: PageEstimate = {
    bookmarks: new Map([['b', String(page)]]),
    bookmarkPageNumbers: new Map([['b', page]]),
    pageCount: numbers.count ?? 12,
    relativePositions: new Map([['b', ['above']]]),
  };
  const field = parsePageField(instruction);
  const relatives = [...(estimate.relativePositions!.get('b') ?? [])];
  return field && fieldResult(field, context, { estimate, sectionPageCount: 3, nextRelativeText: () => relatives.shift() });
}

describe('page field results', () => {
  // [what, instruction, numbers, expected]; undefined keeps the old result
  const cases: [string, string, { page?: number; count?: number }, string | undefined][] = [
    ['a plain page reference shows the display text', 'PAGEREF b \\h', {}, '4'],
    ['roman', 'PAGEREF b \\* roman', {}, 'iv'],
    ['Roman with a capital', 'PAGEREF b \\* Roman', {}, 'IV'],
    ['ROMAN with Upper capitals', 'PAGEREF b \\* ROMAN \\* Upper', {}, 'IV'],
    ['roman with upper capitals', 'PAGEREF b \\* roman \\* upper', {}, 'IV'],
    ['caps is not written', 'PAGEREF b \\* caps', {}, undefined],
    ['two capitals switches', 'PAGEREF b \\* upper \\* lower', {}, undefined],
    ['a format and a picture together', 'PAGEREF b \\* roman \\# 0', {}, undefined],
    ['MERGEFORMAT is ignored', 'NUMPAGES \\* MERGEFORMAT', {}, '12'],
    ['an unknown format', 'NUMPAGES \\* klingon', {}, undefined],
    ['two formats', 'NUMPAGES \\* roman \\* arabic', {}, undefined],
    ['two zeros with 7', 'NUMPAGES \\# 00', { count: 7 }, '07'],
    ['two zeros in the same token, quoted', 'NUMPAGES \\#"00"', { count: 7 }, '07'],
    ['two hash signs with 7', 'NUMPAGES \\# ##', { count: 7 }, undefined],
    ['grouping by three', 'NUMPAGES \\# "#,##0"', { count: 12345 }, '12,345'],
    ['a lone hash with 0', 'NUMPAGES \\# #', { count: 0 }, undefined],
    ['a picture with text in it', 'NUMPAGES \\# "p. 0"', {}, undefined],
    ['two pictures', 'NUMPAGES \\# 0 \\# 00', {}, undefined],
    ['alphabetic 28', 'PAGEREF b \\* alphabetic', { page: 28 }, 'bb'],
    ['ALPHABETIC 28', 'PAGEREF b \\* ALPHABETIC', { page: 28 }, 'BB'],
    ['alphabetic 781', 'PAGEREF b \\* alphabetic', { page: 781 }, undefined],
    ['ordinal 112', 'NUMPAGES \\* ordinal', { count: 112 }, '112th'],
    ['ordinal 0', 'NUMPAGES \\* ordinal', { count: 0 }, undefined],
    ['arabicdash 3', 'NUMPAGES \\* arabicdash', { count: 3 }, '- 3 -'],
    ['roman above 32767', 'NUMPAGES \\* roman', { count: 32768 }, undefined],
    ['firstcap of a number in letters', 'PAGEREF b \\* alphabetic \\* firstcap', { page: 2 }, 'B'],
    ['a section count', 'SECTIONPAGES', {}, '3'],
    ['a page count past exact whole numbers', 'NUMPAGES', { count: 1e21 }, undefined],
    ['a page count that is not a number', 'NUMPAGES', { count: Number.NaN }, undefined],
    ['a bookmark the estimate does not hold', 'PAGEREF missing', {}, undefined],
    ['a formatted reference to a missing bookmark', 'PAGEREF missing \\* roman', {}, undefined],
    ['a relative reference takes its text', 'PAGEREF b \\p', {}, 'above'],
  ];
  it.each(cases)('%s', (_what, instruction, numbers, expected) => {
    expect(result(instruction, numbers)).toBe(expected);
  });

  it('gives relative references only in counted text outside text boxes, and nothing inside a sequence-prefixed contents', () => {
    expect(result('PAGEREF b \\p', {}, { ...counted, inTextBox: true })).toBeUndefined();
    expect(result('PAGEREF b \\p', {}, { ...counted, within: 'deleted' })).toBeUndefined();
    expect(result('PAGEREF b \\h', {}, { ...counted, enclosing: ['TOC \\o "1-3" \\s chapter'] })).toBeUndefined();
    expect(result('PAGEREF b \\h', {}, { ...counted, enclosing: ['TOC \\h \\o "1-3"'] })).toBe('4');
  });

  it('writes only the field formats of page results', () => {
    expect(formatPageNumber('cardtext', 3)).toBeUndefined();
    expect(formatPageNumber('Arabic', 0)).toBe('0');
    expect(formatPageNumber('roman', 0)).toBe('');
  });
});

describe('page field instructions', () => {
  const cases: [string, string, ReturnType<typeof parsePageField>][] = [
    ['a quoted bookmark in lower case', '  pageref "_Toc1" \\h', { type: 'pageReference', bookmark: '_Toc1', relative: false, written: true }],
    ['a relative reference in capitals', 'PAGEREF b \\P', { type: 'pageReference', bookmark: 'b', relative: true, written: true }],
    ['a bookmark up to a switch', 'PAGEREF b\\h', { type: 'pageReference', bookmark: 'b', relative: false, written: true }],
    ['a count across lines', '\n NUMPAGES\n\\* roman', { type: 'pageCount', scope: 'document', numberFormat: 'roman', written: true }],
    ['a section count', 'SECTIONPAGES \\* Upper', { type: 'pageCount', scope: 'section', capitals: 'upper', written: true }],
    ['a reference without a bookmark', 'PAGEREF \\h', undefined],
    ['a longer word', 'PAGEREFS b', undefined],
    ['the current page', 'PAGE', undefined],
    ['another field first', 'REF b PAGEREF c', undefined],
  ];
  it.each(cases)('%s', (_what, instruction, expected) => {
    expect(parsePageField(instruction)).toEqual(expected);
  });
});
