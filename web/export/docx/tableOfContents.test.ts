import type { ITableOfContentsOptions } from 'docx';
import { describe, expect, it } from 'vitest';
import type { WriterNode } from '../../pagination/xmlTree';
import { fillPageFields, type PageEstimate } from './fields';
import {
  createHeadingBookmarkIds, prefillTableOfContents, registerTableOfContents, tableOfContentsInstruction,
  type TableOfContentsRegistration,
} from './tableOfContents';
import { body, HEADINGS, paragraph, run, styles } from './testing/fixtures';
import { writerTree, writerXml } from './testing/writerXml';
import { childrenOf, tree } from './writerTree';

// The contents as the library builds it before entries exist: begin, instruction, separator; end.
const EMPTY_CONTENTS = '<w:sdt><w:sdtPr><w:alias w:val="Indice"/></w:sdtPr><w:sdtContent>'
  + '<w:p><w:r><w:fldChar w:fldCharType="begin" w:dirty="true"/><w:instrText xml:space="preserve">TOC</w:instrText><w:fldChar w:fldCharType="separate"/></w:r></w:p>'
  + '<w:p><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p></w:sdtContent></w:sdt>';

const EXPORT_SWITCHES: ITableOfContentsOptions = { hyperlink: true, headingStyleRange: '1-3' };

const heading = (level: number, text: string) => paragraph(run(text), `Heading${level}`);

interface Built {
  node: WriterNode;
  context: { file: object; styles: WriterNode };
}

function prefilled(blocks: string[], switches = EXPORT_SWITCHES, extra: Partial<TableOfContentsRegistration> = {}, styleMarkup = HEADINGS): Built {
  const node = writerTree(body(EMPTY_CONTENTS, ...blocks));
  registerTableOfContents(childrenOf(node)[0], { properties: switches, textWidth: 9638, ...extra });
  const context = { file: {}, styles: writerTree(styleMarkup) };
  let next = 100;
  prefillTableOfContents(node, context, createHeadingBookmarkIds(() => next++));
  return { node, context };
}

/** Each entry of the contents as level style, title and page text ("-" without a page number). */
function entries({ node }: Built): string[] {
  const xml = writerXml(childrenOf(node)[0]);
  return [...xml.matchAll(/<w:p><w:pPr><w:pStyle w:val="([^"]+)"\/>(.*?)<\/w:p>/g)].map(([, style, content]) => {
    const title = [...content.replace(/<w:instrText[^>]*>[^<]*<\/w:instrText>/g, '').matchAll(/<w:t xml:space="preserve">([^<]*)<\/w:t>/g)]
      .map((m) => m[1]);
    const page = /PAGEREF/.test(content) ? (/separate"\/><w:t xml:space="preserve">([^<]*)/.exec(content)?.[1] ?? '') : '-';
    return `${style} ${title.slice(0, /PAGEREF/.test(content) && page ? -1 : undefined).join('|')} ${page}`;
  });
}

const pages = (numbers: Record<string, string>): PageEstimate => ({
  bookmarks: new Map(Object.entries(numbers)),
  bookmarkPageNumbers: new Map(),
  pageCount: 20,
});

describe('the pre-filled contents', () => {
  it('lists every heading in range with a bookmark around it and a linked page reference', () => {
    const built = prefilled([heading(1, 'Intro'), paragraph(run('text')), heading(2, 'Method'), heading(4, 'Deep'), paragraph('', 'Heading1')]);
    const xml = writerXml(built.node);
    expect(xml).toContain('<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:bookmarkStart w:id="100" w:name="_Toc100"/>'
      + '<w:r><w:t xml:space="preserve">Intro</w:t></w:r><w:bookmarkEnd w:id="100"/></w:p>');
    expect(xml).toContain('<w:hyperlink w:anchor="_Toc101" w:history="1">');
    expect(xml).toContain('<w:instrText xml:space="preserve">TOC \\h \\o "1-3"</w:instrText>');
    expect(xml).toContain('<w:instrText xml:space="preserve">PAGEREF _Toc101 \\h</w:instrText>');
    expect(xml).toContain('<w:tab w:val="right" w:leader="dot" w:pos="9638"/>');
    expect(xml).toContain('<w:docPartObj><w:docPartGallery w:val="Table of Contents"/><w:docPartUnique/></w:docPartObj>');
    expect(entries(built)).toEqual(['TOC1 Intro ', 'TOC2 Method ']);
    expect(xml).toContain('<w:pStyle w:val="TOC2"/><w:tabs><w:tab w:val="right" w:leader="dot" w:pos="9638"/></w:tabs><w:ind w:left="220"/>');
  });

  it('shows the estimate’s display numbers, roman ones included, once the body pass has run', () => {
    const built = prefilled([heading(1, 'Preface'), heading(1, 'Chapter')]);
    fillPageFields(built.node, built.context, () => pages({ _Toc100: 'iv', _Toc101: '1' }));
    expect(entries(built)).toEqual(['TOC1 Preface iv', 'TOC1 Chapter 1']);
    expect(writerXml(built.node)).not.toContain('w:dirty');
  });

  const cases: [string, string[], ITableOfContentsOptions, string[]][] = [
    ['a heading range of 2-3 leaves out heading 1', [heading(1, 'A'), heading(2, 'B')], { headingStyleRange: '2-3' }, ['TOC2 B ']],
    ['page numbers left out for levels 2-3', [heading(1, 'A'), heading(2, 'B')], { ...EXPORT_SWITCHES, pageNumbersEntryLevelsRange: '2-3' },
      ['TOC1 A ', 'TOC2 B -']],
    ['an unreadable omission range leaves out every page number', [heading(1, 'A')], { pageNumbersEntryLevelsRange: 'all' }, ['TOC1 A -']],
    ['a tab in a heading becomes a blank', [paragraph(run('1.2') + '<w:r><w:tab/></w:r>' + run('Scope'), 'Heading2')], EXPORT_SWITCHES,
      ['TOC2 1.2 Scope ']],
    ['kept tabs and lines with their switches',
      [paragraph(run('A') + '<w:r><w:tab/><w:t>B</w:t><w:br/><w:t>C</w:t></w:r>', 'Heading1')],
      { preserveTabInEntries: true, preserveNewLineInEntries: true }, ['TOC1 A|B|C ']],
    ['styles with levels of their own', [paragraph(run('Quote'), 'Normal'), heading(1, 'A')],
      { stylesWithLevels: [{ styleName: 'normal', level: 2 }] }, ['TOC2 Quote ']],
    ['outline levels with \\u', [paragraph(run('Outlined'), undefined, '<w:outlineLvl w:val="1"/>')],
      { useAppliedParagraphOutlineLevel: true }, ['TOC2 Outlined ']],
    ['a field instruction in a heading is not its text',
      [paragraph(`${run('Fig ')}<w:r><w:fldChar w:fldCharType="begin"/><w:instrText>SEQ Figure</w:instrText><w:fldChar w:fldCharType="separate"/><w:t>3</w:t><w:fldChar w:fldCharType="end"/></w:r>`, 'Heading1')],
      EXPORT_SWITCHES, ['TOC1 Fig 3 ']],
  ];
  it.each(cases)('%s', (_what, blocks, switches, expected) => {
    expect(entries(prefilled(blocks, switches))).toEqual(expected);
  });

  it('keeps no page numbers in a contents prefixed with sequence numbers', () => {
    const built = prefilled([heading(1, 'A')], { ...EXPORT_SWITCHES, seqFieldIdentifierForPrefix: 'Chapter' });
    fillPageFields(built.node, built.context, () => pages({ _Toc100: '5' }));
    expect(entries(built)).toEqual(['TOC1 A ']);
  });

  it('takes entry styles named "toc N", and keeps a mark of dirtiness asked for', () => {
    const named = styles(['Heading1', 'heading 1'], ['Indice1', 'TOC 1']);
    const built = prefilled([heading(1, 'A')], EXPORT_SWITCHES, { beginDirty: true }, named);
    fillPageFields(built.node, built.context, () => pages({ _Toc100: '5' }));
    expect(entries(built)).toEqual(['Indice1 A 5']);
    expect(writerXml(built.node).match(/w:dirty/g)).toHaveLength(1);
  });

  it('lists only headings inside the bookmark of \\b', () => {
    const inside = `<w:bookmarkStart w:id="1" w:name="part"/>${heading(1, 'In')}<w:bookmarkEnd w:id="1"/>`;
    expect(entries(prefilled([heading(1, 'Before'), inside, heading(1, 'After')], { entriesFromBookmark: 'part' }))).toEqual(['TOC1 In ']);
  });

  it('gives the same bookmark ids each time the body is serialised', () => {
    const ids = createHeadingBookmarkIds((() => { let next = 7; return () => next++; })());
    expect([ids(0), ids(1), ids(0), ids(1)]).toEqual([7, 8, 7, 8]);
  });

  it('leaves a body without a registered contents as it is, and an empty contents with the library’s markers', () => {
    const node = writerTree(body(EMPTY_CONTENTS, heading(1, 'A')));
    const before = writerXml(node);
    prefillTableOfContents(node, { styles: writerTree(HEADINGS) }, () => 1);
    expect(writerXml(node)).toBe(before);
    const empty = prefilled([paragraph(run('no headings'))]);
    expect(writerXml(empty.node)).toContain('<w:instrText xml:space="preserve">TOC</w:instrText>');
    fillPageFields(empty.node, empty.context, () => pages({}));
    expect(writerXml(empty.node)).not.toContain('w:dirty');
    expect(tree.nameOf(childrenOf(empty.node)[0])).toBe('w:sdt');
  });

  it('writes the switches in their fixed order', () => {
    expect(tableOfContentsInstruction({
      hyperlink: true, headingStyleRange: '1-3', entryAndPageNumberSeparator: ', ', stylesWithLevels: [{ styleName: 'Title', level: 1 }, { styleName: 'Sub', level: 2 }],
      preserveNewLineInEntries: true, captionLabel: 'Figure',
    })).toBe('TOC \\a "Figure" \\h \\o "1-3" \\p ", " \\t "Title,1,Sub,2" \\x');
  });
});
