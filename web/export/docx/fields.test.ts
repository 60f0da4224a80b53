import { describe, expect, it, vi } from 'vitest';
import { fillPageFields, fillPartPageFields, partPageCounts, type PageEstimate, type WalkContext } from './fields';
import { walkFields } from './fieldWalk';
import { numberSequenceFields } from './sequenceFields';
import { body, complexField, paragraph, run } from './testing/fixtures';
import { writerTree, writerXml } from './testing/writerXml';
import { tree } from './writerTree';

const estimate = (fields: Partial<PageEstimate> = {}): PageEstimate => ({
  bookmarks: new Map([['intro', '3'], ['end', '9']]),
  bookmarkPageNumbers: new Map([['intro', 3], ['end', 9]]),
  pageCount: 12,
  sectionPageCounts: [],
  relativePositions: new Map(),
  ...fields,
});

const sectionBreak = (references = '') => `<w:sectPr>${references}</w:sectPr>`;
const footerReference = (id: string, type = 'default') => `<w:footerReference w:type="${type}" r:id="${id}"/>`;

function filled(markup: string, pages: PageEstimate) {
  const tree = writerTree(markup);
  const context = { file: {} };
  fillPageFields(tree, context, () => pages);
  return { xml: writerXml(tree), context };
}

describe('walking fields', () => {
  it('writes a result after the separator, dropping the old text but keeping its run formatting', () => {
    const node = writerTree(paragraph(complexField('NUMPAGES', 'old'), undefined));
    walkFields(tree, node, () => '12');
    expect(writerXml(node)).toBe(
      '<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve">NUMPAGES</w:instrText></w:r>'
      + '<w:r><w:fldChar w:fldCharType="separate"/><w:t xml:space="preserve">12</w:t></w:r><w:r><w:rPr><w:b/></w:rPr></w:r>'
      + '<w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>',
    );
  });

  it('hands each field its instruction, the fields around it and where it stands', () => {
    const seen: [string, WalkContext][] = [];
    const node = writerTree(body(
      paragraph(`<w:r><w:fldChar w:fldCharType="begin"/><w:instrText>IF 1 = 1 "</w:instrText></w:r>${complexField('PAGEREF a')}`
        + '<w:r><w:instrText>" ""</w:instrText><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>'),
      paragraph(`<w:del>${complexField('PAGEREF b').replace(/instrText/g, 'delInstrText')}</w:del>`),
      paragraph(`<mc:AlternateContent><mc:Fallback><w:del>${complexField('PAGEREF c')}</w:del></mc:Fallback></mc:AlternateContent>`),
      paragraph(`<w:r><w:pict><w:txbxContent>${paragraph('<w:fldSimple w:instr="PAGEREF d">' + run('1') + '</w:fldSimple>')}</w:txbxContent></w:pict></w:r>`),
    ));
    walkFields(tree, node, (instruction, context) => {
      seen.push([instruction, context]);
      return undefined;
    });
    expect(seen).toEqual([
      ['PAGEREF a', { within: 'counted', enclosing: ['IF 1 = 1 "'], inTextBox: false }],
      ['IF 1 = 1 "" ""', { within: 'counted', enclosing: [], inTextBox: false }],
      ['PAGEREF b', { within: 'deleted', enclosing: [], inTextBox: false }],
      ['PAGEREF c', { within: 'fallback', enclosing: [], inTextBox: false }],
      ['PAGEREF d', { within: 'counted', enclosing: [], inTextBox: true }],
    ]);
  });

  it('gives a simple field one run with its result, or walks into it with no fields open', () => {
    const node = writerTree(paragraph(`<w:fldSimple w:instr="NUMPAGES">${run('1')}${run('2')}</w:fldSimple>`
      + `<w:fldSimple w:instr="DATE">${complexField('NUMPAGES')}</w:fldSimple>`));
    walkFields(tree, node, (instruction) => (instruction === 'NUMPAGES' ? '12' : undefined));
    const xml = writerXml(node);
    expect(xml).toContain('<w:fldSimple w:instr="NUMPAGES"><w:r><w:t xml:space="preserve">12</w:t></w:r></w:fldSimple>');
    expect(xml).toContain('<w:fldChar w:fldCharType="separate"/><w:t xml:space="preserve">12</w:t>');
  });
});

describe('the body pass', () => {
  it('fills references and counts, one section count per section, an empty slot staying empty', () => {
    const { xml } = filled(body(
      paragraph(complexField('PAGEREF intro \\h') + complexField('SECTIONPAGES'), undefined, sectionBreak()),
      paragraph(complexField('SECTIONPAGES'), undefined, sectionBreak()),
      paragraph(complexField('SECTIONPAGES') + complexField('NUMPAGES \\* roman')),
      sectionBreak(),
    ), estimate({ sectionPageCounts: [4, undefined, 8] }));
    const results = [...xml.matchAll(/separate"\/>(?:<w:t xml:space="preserve">([^<]*)<\/w:t>)?/g)].map((m) => m[1]);
    expect(results).toEqual(['3', '4', undefined, '8', 'xii']);
  });

  it('gives the n-th relative reference to a bookmark the n-th text, and none past them', () => {
    const { xml } = filled(body(paragraph(
      complexField('PAGEREF intro \\p') + `<w:r><w:pict><w:txbxContent>${paragraph(complexField('PAGEREF intro \\p', 'boxed'))}</w:txbxContent></w:pict></w:r>`
      + complexField('PAGEREF intro \\p') + complexField('PAGEREF intro \\p', 'kept'),
    )), estimate({ relativePositions: new Map([['intro', ['above', 'on page 3']]]) }));
    expect([...xml.matchAll(/<w:t xml:space="preserve">([^<]*)<\/w:t>/g)].map((m) => m[1])).toEqual(['above', 'boxed', 'on page 3', 'kept']);
  });

  it('leaves every result of an estimate that did not settle, yet takes back the writer’s dirty marks', () => {
    const dirty = '<w:fldChar w:fldCharType="begin" w:dirty="true"/>';
    const { xml } = filled(body(paragraph(complexField('PAGEREF intro', '7', dirty) + complexField('DATE', 'today', dirty)
      + complexField('NUMPAGES'))), { bookmarks: new Map() });
    expect(xml.match(/w:dirty/g)).toHaveLength(1);
    expect([...xml.matchAll(/<w:t xml:space="preserve">([^<]*)<\/w:t>/g)].map((m) => m[1])).toEqual(['7', 'today', '0']);
  });

  it('calls the estimator once with the body, and lets its error through with nothing stored', () => {
    const node = writerTree(body(paragraph(complexField('NUMPAGES'))));
    const estimator = vi.fn(() => estimate());
    const context = { file: {} };
    fillPageFields(node, context, estimator);
    expect(estimator).toHaveBeenCalledExactlyOnceWith(node, context);
    const failing = { file: {} };
    expect(() => fillPageFields(node, failing, () => { throw new Error('layout'); })).toThrow('layout');
    const footer = writerTree(`<w:ftr>${paragraph(complexField('NUMPAGES'))}</w:ftr>`);
    fillPartPageFields(footer, failing, 'rId1');
    expect(writerXml(footer)).toContain('<w:t xml:space="preserve">0</w:t>');
  });
});

describe('odd instructions', () => {
  // [instruction, what the field shows after both passes]
  const cases: [string, string][] = [
    ['', 'old'], ['\\', 'old'], ['PAGEREF "', 'old'], ['PAGEREF "b', 'old'], ['NUMPAGES \\#', 'old'],
    ['NUMPAGES \\* ', '12'], ['numpages\\*roman', 'xii'], ['SECTIONPAGES \\* arabic \\* arabic', 'old'],
    ['PAGEREF b \\# "0', 'old'], ['TOC \\o "1-', 'old'], ['SEQ', 'old'], ['SEQ "" \\r', 'old'], ['SEQ F \\r x', 'old'],
    ['SEQ F \\s 99', '1'],
  ];
  it('never throw, and keep their old results unless they can be written', () => {
    const node = writerTree(body(...cases.map(([instruction]) => paragraph(complexField(instruction, 'old')))));
    numberSequenceFields(node, {});
    fillPageFields(node, { file: {} }, () => estimate({ bookmarkPageNumbers: new Map([['b', 1e21]]) }));
    const shown = [...writerXml(node).matchAll(/<w:t xml:space="preserve">([^<]*)<\/w:t>/g)].map((m) => m[1]);
    expect(shown).toEqual(cases.map(([, expected]) => expected));
  });
});

describe('headers, footers and notes', () => {
  const twoChapters = body(
    paragraph(run('one'), undefined, sectionBreak(footerReference('rId7') + '<w:headerReference w:type="first" r:id="rId8"/>')),
    paragraph(run('two'), undefined, sectionBreak()),
    paragraph(run('three')),
    sectionBreak(footerReference('rId9')),
  );

  it('counts each part’s pages over the sections that use it, inherited ones included', () => {
    expect(partPageCounts(writerTree(twoChapters), [4, 4, 6])).toEqual(new Map([['rId7', 4], ['rId8', undefined], ['rId9', 6]]));
    expect(partPageCounts(writerTree(twoChapters), [4, 5, 6]).get('rId7')).toBeUndefined();
    expect(partPageCounts(writerTree(twoChapters), [4, 4, 6]).get('rId8')).toBeUndefined();
    expect(partPageCounts(writerTree(twoChapters), [4, undefined, 6]).get('rId7')).toBeUndefined();
  });

  it('fills a shared footer’s total pages but no section count the sharing sections disagree on', () => {
    const { context } = filled(twoChapters, estimate({ sectionPageCounts: [4, 5, 6] }));
    const footer = (id: string) => {
      const part = writerTree(`<w:ftr>${paragraph(complexField('NUMPAGES') + complexField('SECTIONPAGES'))}</w:ftr>`);
      fillPartPageFields(part, context, id);
      return [...writerXml(part).matchAll(/separate"\/><w:t xml:space="preserve">([^<]*)/g)].map((m) => m[1]);
    };
    expect(footer('rId7')).toEqual(['12']);
    expect(footer('rId9')).toEqual(['12', '6']);
  });

  it('words a relative reference in a note as "on page"', () => {
    const { context } = filled(body(paragraph(run('x'))), estimate());
    const notes = writerTree(`<w:footnotes><w:footnote w:id="1">${paragraph(complexField('PAGEREF end \\p'))}</w:footnote></w:footnotes>`);
    fillPartPageFields(notes, context);
    expect(writerXml(notes)).toContain('<w:t xml:space="preserve">on page 9</w:t>');
  });
});
