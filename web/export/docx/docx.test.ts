import { describe, expect, it } from 'vitest';
import { Packer } from 'docx';
import { bookmarkBase, bookmarkNames } from './bookmarks';
import { buildDocxDocument } from './build';
import { normalisedXml, packedParts } from './docxTesting';
import { pageGeometry, twips } from './geometry';
import { templateRuns } from './headerFooter';
import { CLASHING_IDS, FIGURE_SRC, PAGE_SRC, preparedA, thesisA, thesisB } from './testFixtures';
import { textRuns } from './text';
import { figureShare, linkTarget, listStart } from './blocks';
import { exportDocx } from './index';
import { registerWriterPass } from './writerPasses';
import { docxRequest } from './workerProtocol';
import type { Project } from '../../document/project';

const META = { title: 'Tesi', subtitle: '', author: 'Anna', university: 'Pavia', academicYear: '2024/25', supervisor: 'Gialli' };

// The XML a list of runs is written as, joined, for a short comparison.
async function runsXml(children: ReturnType<typeof textRuns>): Promise<string> {
  const { Document, Paragraph } = await import('docx');
  const document = new Document({ sections: [{ children: [new Paragraph({ children })] }] });
  const zip = await (await import('jszip')).default.loadAsync(await Packer.toArrayBuffer(document));
  const xml = await zip.file('word/document.xml')!.async('string');
  return /<w:body>(.*)<w:sectPr/s.exec(xml)![1].replace(/<\/?w:p>|<w:pPr\/>/g, '');
}

describe('the rules under the Word writer', () => {
  it.each([
    ['an id of letters keeps the plain name', ['abc123'], ['g_abc123']],
    ['"-" and "_" no longer meet in one name', CLASHING_IDS, ['g_fig_one_a', 'g_fig_one_a_2']],
    ['a fixed name is never given to an id', ['ringraziamenti'], ['g_ringraziamenti_2']],
    ['a suffix keeps the name within 40', ['x'.repeat(45), `${'x'.repeat(38)}-y`], ['g_' + 'x'.repeat(38), `g_${'x'.repeat(36)}_2`]],
    ['an id that wants a suffixed name keeps its own', ['a-b', 'a_b', 'a_b_2'], ['g_a_b', 'g_a_b_3', 'g_a_b_2']],
  ])('bookmarks: %s', (_, ids, names) => {
    const given = bookmarkNames(ids.map((id) => ({ kind: 'block' as const, id })));
    expect(ids.map((id) => given.nameOf({ kind: 'block', id }))).toEqual(names);
    expect(bookmarkBase(ids[0]).length).toBeLessThanOrEqual(40);
  });

  it.each([
    ['{Pagina} / {pagine}', ['PAGE', ' / ', 'NUMPAGES']],
    ['{titolo} – {capitolo}', ['Tesi', ' – ', '2. Risultati']],
    ['{ignoto}{UNIVERSITÀ}', ['{ignoto}', 'Pavia']],
    ['{relatore}{anno}', ['Gialli', '2024/25']],
  ])('the template %s gives fields and texts in order', async (template, expected) => {
    const xml = await runsXml(templateRuns(template, META, '2. Risultati') as ReturnType<typeof textRuns>);
    const pieces = [...xml.matchAll(/<w:instrText[^>]*>([^<]*)<|<w:t[^>]*>([^<]*)</g)].map((m) => m[1] ?? m[2]);
    expect(pieces).toEqual(expected);
  });

  it.each([
    ['a vertical tab and a form feed become line breaks', 'a\u000Bb\u000Cc', '<w:r><w:t xml:space="preserve">a</w:t></w:r><w:r><w:br/><w:t xml:space="preserve">b</w:t></w:r><w:r><w:br/><w:t xml:space="preserve">c</w:t></w:r>'],
    ['other controls and lone surrogates vanish', 'x\u0001y\uD800z\uFFFF', '<w:r><w:t xml:space="preserve">xyz</w:t></w:r>'],
    ['tabs and pairs stay', 'a\tb😀', '<w:r><w:t xml:space="preserve">a\tb😀</w:t></w:r>'],
  ])('text: %s', async (_, text, xml) => {
    expect(await runsXml(textRuns(text))).toBe(xml);
  });

  it.each([
    ['A4', {}, { width: 11907, height: 16840, left: 1701, right: 1418, header: 591, textWidth: 8789 }],
    ['Letter', { paper: 'Letter' as const }, { width: 12242, height: 15842, left: 1701, right: 1418, header: 591, textWidth: 9123 }],
    ['absurd margins', { marginInner: 15, marginOuter: 15, marginTop: 20, marginBottom: 20 }, { width: 11907, height: 16840, textWidth: 567 }],
    ['an unknown paper', { paper: 'Folio' as never }, { width: 11907, height: 16840 }],
  ])('page: %s', (_, layout, expected) => {
    const page = pageGeometry({ paper: 'A4', marginTop: 2.5, marginBottom: 2.5, marginInner: 3, marginOuter: 2.5, ...layout });
    expect(page).toMatchObject(expected);
    expect(page.textHeightCm).toBeGreaterThanOrEqual(1);
    expect(twips(0.8)).toBe(454);
  });

  it.each([
    [undefined, 1], [Number.NaN, 1], [-5, 1], [0, 1], [50, 0.5], [180, 1],
  ])('a figure width of %s takes %s of the text width', (value, share) => {
    expect(figureShare(value)).toBe(share);
  });

  it.each([
    ['https://example.org/a b', 'https://example.org/a%20b'],
    ['mailto:a@b.it', 'mailto:a@b.it'],
    ['javascript:alert(1)', null],
    ['file:///etc/passwd', null],
    [42, null],
  ])('the link %s is written as %s', (href, target) => {
    expect(linkTarget(href)).toBe(target);
  });

  it.each([[3, 3], [0, 0], [undefined, 1], [2.5, 1], [-1, 1]])('an ordered list with start %s counts from %s', (start, from) => {
    expect(listStart(start)).toBe(from);
  });
});

describe('the thesis as a Word document', () => {
  it('A keeps its shape', async () => {
    const { part, zip } = await packedParts(thesisA(), preparedA());
    for (const path of ['word/document.xml', 'word/footnotes.xml', 'word/numbering.xml', 'word/settings.xml', 'docProps/core.xml']) {
      await expect(normalisedXml(await part(path))).toMatchFileSnapshot(`__golden__/a/${path.replace(/\//g, '_')}`);
    }
    // The figure and the attached page, each once; the broken figure has none.
    expect(Object.keys(zip.files).filter((name) => name.startsWith('word/media/'))).toHaveLength(4);
  });

  it('B keeps its shape', async () => {
    const { part, zip } = await packedParts(thesisB(), preparedA());
    const heads = Object.keys(zip.files).filter((name) => /^word\/(header|footer)\d+\.xml$/.test(name)).sort();
    const parts = await Promise.all(heads.map(async (name) => `<!-- ${name} -->\n${normalisedXml(await part(name))}`));
    await expect(parts.join('\n')).toMatchFileSnapshot('__golden__/b/heads-and-feet.xml');
    await expect(normalisedXml(await part('word/document.xml'))).toMatchFileSnapshot('__golden__/b/word_document.xml');
    await expect(normalisedXml(await part('word/styles.xml'))).toMatchFileSnapshot('__golden__/b/word_styles.xml');
    await expect(normalisedXml(await part('word/settings.xml'))).toMatchFileSnapshot('__golden__/b/word_settings.xml');
  });

  it('leaves the project as it was', async () => {
    const project = thesisA();
    const before = JSON.stringify(project);
    await exportDocx(project);
    expect(JSON.stringify(project)).toBe(before);
  });

  // The figure of A from the image library, and the same figure with its picture inline.
  const inlineFigure = (project: Project): Project => ({
    ...project,
    chapters: project.chapters.map((chapter) => ({
      ...chapter,
      content: JSON.parse(JSON.stringify(chapter.content).replace('"imageId":"img1"', `"src":"${FIGURE_SRC}"`)),
    })),
  });
  it.each([['from the library', thesisA], ['inline', () => inlineFigure(thesisA())]])(
    'the worker is sent no picture data and builds the same document (figure %s)', async (_, thesis) => {
      const attachedPdf = 'JVBERi0xLjcKJeLjz9MK';
      const project = thesis();
      project.attachments = project.attachments.map((attachment) => ({ ...attachment, pdf: attachedPdf }));
      const request = docxRequest(project, preparedA(), 'it', false);
      const sent = JSON.stringify(request.project);
      for (const data of [FIGURE_SRC, PAGE_SRC, attachedPdf]) expect(sent).not.toContain(data);
      const [direct, viaRequest] = await Promise.all([packedParts(project, preparedA()), packedParts(request.project, request.prepared)]);
      expect(normalisedXml(await viaRequest.part('word/document.xml'))).toBe(normalisedXml(await direct.part('word/document.xml')));
      expect(Object.keys(viaRequest.zip.files).filter((name) => name.startsWith('word/media/'))).toHaveLength(4);
    });

  it('hands every part to the registered passes, with the relationship of each head and foot', async () => {
    const seen: string[] = [];
    const remove = registerWriterPass((tree, context) => {
      seen.push(context.relationshipId === undefined ? context.part : `${context.part}:${context.relationshipId}`);
      return tree;
    });
    try {
      await Packer.toArrayBuffer(buildDocxDocument(thesisB(), preparedA()));
      expect(seen).toEqual([]);
      const { attachWriterPasses } = await import('./writerPasses');
      const document = buildDocxDocument(thesisB(), preparedA());
      attachWriterPasses(document);
      await Packer.toArrayBuffer(document);
    } finally {
      remove();
    }
    expect(new Set(seen.map((entry) => entry.split(':')[0]))).toEqual(new Set(['body', 'header', 'footer', 'footnotes', 'endnotes', 'styles', 'numbering', 'settings']));
    expect(seen.filter((entry) => entry.startsWith('header:')).every((entry) => /^header:\d+$/.test(entry))).toBe(true);
  });
});
