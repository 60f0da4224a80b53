// @vitest-environment node
import { readFileSync } from 'node:fs';
import JSZip from 'jszip';
import { describe, expect, it } from 'vitest';
import { createPageEstimator } from './estimator';
import { openPackage } from './model/package';

const W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"';
const REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';

async function pkg(body: string) {
  const zip = new JSZip();
  zip.file('word/document.xml', `<w:document ${W}><w:body>${body}</w:body></w:document>`);
  zip.file('_rels/.rels', `<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="${REL}/officeDocument" Target="word/document.xml"/></Relationships>`);
  return openPackage(await zip.generateAsync({ type: 'uint8array' }));
}

const run = (text: string, font = 'Times New Roman') => `<w:r><w:rPr><w:rFonts w:ascii="${font}" w:hAnsi="${font}"/><w:sz w:val="24"/></w:rPr><w:t xml:space="preserve">${text}</w:t></w:r>`;
const p = (inner: string, pPr = '') => `<w:p>${pPr ? `<w:pPr>${pPr}</w:pPr>` : ''}${inner}</w:p>`;
const pageBreak = '<w:r><w:br w:type="page"/></w:r>';
const bookmark = (name: string) => `<w:bookmarkStart w:id="1" w:name="${name}"/><w:bookmarkEnd w:id="1"/>`;
const pageRef = (name: string) => `<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> PAGEREF ${name} \\h </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>?</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>`;
const sectionBreak = (type: string) => `<w:sectPr><w:type w:val="${type}"/></w:sectPr>`;

describe('the page estimate of a package', () => {
  const cases: [string, string, boolean, (e: ReturnType<ReturnType<typeof createPageEstimator>>) => void][] = [
    ['a page reference to a heading after a page break settles with its page', p(run('Indice ') + pageRef('_Toc1')) + p(pageBreak) + p(bookmark('_Toc1') + run('Capitolo')), false, (e) => {
      expect(e.bookmarks.get('_Toc1')).toBe('2');
      expect(e.pageCount).toBe(2);
    }],
    ['a section that must start on an odd page after one ending on page 3 gets a blank page 4', p(run('a') + pageBreak + run('b') + pageBreak + run('c'), sectionBreak('nextPage')) + p(bookmark('start') + run('d')) + `<w:sectPr><w:type w:val="oddPage"/></w:sectPr>`, false, (e) => {
      expect(e.bookmarks.get('start')).toBe('5');
      expect(e.pageCount).toBe(5);
      expect(e.sectionPageCounts).toEqual([undefined, undefined]);
    }],
    ['a long text runs onto later pages', Array.from({ length: 80 }, (_, i) => p(run(`Paragrafo ${i} ${'parola '.repeat(30)}`))).join('') + p(bookmark('end') + run('fine')), false, (e) => {
      expect(e.pageCount).toBeGreaterThan(4);
      expect(Number(e.bookmarks.get('end'))).toBe(e.pageCount);
    }],
    ['without guessing, a font missing from the width tables stops at once', p(bookmark('before') + run('x')) + p(run('ignota', 'Font Nessuna')) + p(bookmark('after') + run('y')), false, (e) => {
      expect(e.pageCount).toBeUndefined();
      expect(e.bookmarks.get('before')).toBe('1');
      expect(e.bookmarks.has('after')).toBe(false);
    }],
    ['with guessing, the same document settles with the reason on the first page', p(bookmark('before') + run('x')) + p(run('ignota', 'Font Nessuna')) + p(bookmark('after') + run('y')), true, (e) => {
      expect(e.pageCount).toBe(1);
      expect(e.guesses).toEqual([{ reason: 'a font not in the width tables', page: 1 }]);
    }],
    ['an imported document stops the pass even when guessing', p(run('x')) + '<w:altChunk r:id="rId9"/>', true, (e) => {
      expect(e.pageCount).toBeUndefined();
      expect(e.guesses?.map((g) => g.reason)).toContain('an imported document');
    }],
  ];
  it.each(cases)('%s', async (_, body, guess, check) => {
    check(createPageEstimator({ guess })(await pkg(body)));
  });

  describe('keeping lines together on a page that holds ten lines of 20 points', () => {
    const exact = '<w:spacing w:line="400" w:lineRule="exact" w:before="0" w:after="0"/>';
    const page = '<w:sectPr><w:pgSz w:w="12240" w:h="6880"/><w:pgMar w:top="1440" w:bottom="1440" w:left="1440" w:right="1440" w:header="0" w:footer="0"/></w:sectPr>';
    const filler = (n: number) => Array.from({ length: n }, () => p(run('riga'), exact)).join('');
    const lines = (n: number) => Array.from({ length: n }, (_, i) => run(`riga ${i}`)).join('<w:r><w:br/></w:r>');
    it.each<[string, string, string]>([
      ['a three-line paragraph of which two lines fit moves whole under widow control', filler(8) + p(bookmark('para') + lines(3), exact + '<w:widowControl/>'), '2'],
      ['without widow control its first two lines stay', filler(8) + p(bookmark('para') + lines(3), exact), '1'],
      ['a heading kept with a paragraph whose first two lines do not fit moves with it', filler(8) + p(bookmark('para') + run('Titolo'), exact + '<w:keepNext/>') + p(lines(4), exact + '<w:widowControl/>'), '2'],
    ])('%s', async (_, body, expected) => {
      expect(createPageEstimator()(await pkg(body + page)).bookmarks.get('para')).toBe(expected);
    });
  });

  it('gives equal estimates for equal input', async () => {
    const document = await pkg(p(run('Indice ') + pageRef('_Toc1')) + p(pageBreak) + p(bookmark('_Toc1') + run('Capitolo')));
    const estimator = createPageEstimator({ guess: true });
    expect(estimator(document)).toEqual(estimator(await pkg(p(run('Indice ') + pageRef('_Toc1')) + p(pageBreak) + p(bookmark('_Toc1') + run('Capitolo')))));
  });

  it('lays out the imported thesis fixture to the end, with its headings placed', async () => {
    const document = await openPackage(readFileSync(new URL('../editor/import/fixtures/tesi.docx', import.meta.url)));
    const estimate = createPageEstimator({ guess: true })(document);
    expect(estimate.pageCount).toBeGreaterThan(0);
    for (const page of estimate.bookmarks.values()) expect(Number(page)).toBeLessThanOrEqual(estimate.pageCount!);
  });

  it.each([
    [new Uint8Array([1, 2, 3, 4, 5, 6]), "The data isn't a TrueType or OpenType font"],
    [new TextEncoder().encode('wOFFxxxxxxxx'), 'The font is a web font (WOFF), which is compressed. Give it as a TrueType or OpenType font (.ttf or .otf)'],
  ])('refuses an unreadable font with its own message', (data, message) => {
    expect(() => createPageEstimator({ fonts: [{ data }] })).toThrow(message);
  });
});
