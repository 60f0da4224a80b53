// @vitest-environment node
import JSZip from 'jszip';
import { describe, expect, it } from 'vitest';
import { createPageEstimator, type PageEstimate } from '../../pagination/estimator';
import { openPackage } from '../../pagination/model/package';
import { partsFromWriter } from '../../pagination/model/writerParts';
import type { WriterNode } from '../../pagination/xmlTree';
import type { FieldContext, PageEstimator } from './fields';
import { packDocx } from './pack';
import { preparedA, thesisA, thesisB } from './testFixtures';

const contentsPage = (xml: string) => /<w:sdt>(.*?)<\/w:sdt>/s.exec(xml)?.[1] ?? '';
/** The result text of each field with the given instruction, in order ("" for a field left without one). */
const results = (xml: string, instruction: RegExp) =>
  [...xml.matchAll(/<w:instrText[^>]*>([^<]*)<\/w:instrText>(?:<\/w:r><w:r>)?<w:fldChar w:fldCharType="separate"(?:\/>|><\/w:fldChar>)(?:<w:t[^>]*>([^<]*)<\/w:t>)?/g)]
    .filter(([, text]) => instruction.test(text)).map(([, , result]) => result ?? '');

/** B (mirrored pages, "page / pages" in its feet) with its contents listed. */
function mirroredWithContents() {
  const project = thesisB();
  project.meta.includeToc = true;
  return project;
}

async function parts(bytes: Uint8Array) {
  const zip = await JSZip.loadAsync(bytes);
  const text = (path: string) => zip.file(path)!.async('string');
  const feet = Object.keys(zip.files).filter((name) => /^word\/footer\d+\.xml$/.test(name));
  return { document: await text('word/document.xml'), footers: await Promise.all(feet.map(text)) };
}

describe('page numbers written while the thesis is packed', () => {
  it('fills every contents entry and every page count from one estimate, which both forms of the document give alike', async () => {
    const asked: { estimate: PageEstimate; headerKeys: string[]; references: string[] }[] = [];
    const estimator = createPageEstimator({ guess: true });
    const watching: PageEstimator = (body: WriterNode, context: FieldContext) => {
      const estimate = estimator(body, context);
      const record = partsFromWriter(body, context.file as never);
      const references = [...JSON.stringify(body).matchAll(/"w:(?:header|footer)Reference":\{"_attr":\{[^}]*"r:id":"(rId\d+)"/g)].map((m) => m[1]);
      asked.push({ estimate, headerKeys: [...record.headers.keys(), ...record.footers.keys()], references });
      return estimate;
    };
    const bytes = await packDocx(mirroredWithContents(), preparedA(), { pageNumbers: watching });
    expect(asked).toHaveLength(1);
    const [{ estimate, headerKeys, references }] = asked;
    // The sections name their heads and feet by the keys the estimate read them under.
    expect(references.length).toBeGreaterThan(0);
    expect(new Set(references).size).toBeLessThanOrEqual(headerKeys.length);
    for (const id of references) expect(headerKeys).toContain(id);

    const { document, footers } = await parts(bytes);
    const pages = results(contentsPage(document), /PAGEREF/);
    expect(pages.length).toBeGreaterThan(2);
    expect(pages.every((page) => /^\d+$/.test(page))).toBe(true);
    expect(pages.map(Number)).toEqual([...pages.map(Number)].sort((a, b) => a - b));
    const counts = footers.flatMap((xml) => results(xml, /NUMPAGES/));
    expect(counts.length).toBeGreaterThan(0);
    expect(new Set(counts)).toEqual(new Set([String(estimate.pageCount)]));

    // The same export read back as a package gives the estimate its writer's form gave.
    expect(createPageEstimator({ guess: true })(await openPackage(bytes))).toEqual(estimate);
  });

  it.each([
    ['throws', (() => { throw new Error('layout failed'); }) as PageEstimator],
    ['gives an estimate that did not settle', (() => ({ bookmarks: new Map() })) as PageEstimator],
  ])('when the estimator %s, the contents still list the headings and the numbers are left to Word', async (_, pageNumbers) => {
    const { document, footers } = await parts(await packDocx(mirroredWithContents(), preparedA(), { pageNumbers }));
    const contents = contentsPage(document);
    expect(contents).toContain('w:docPartGallery w:val="Table of Contents"');
    const pages = results(contents, /PAGEREF/);
    expect(pages.length).toBeGreaterThan(2);
    expect(new Set(pages)).toEqual(new Set(['']));
    const counts = footers.flatMap((xml) => results(xml, /NUMPAGES/));
    expect(counts.length).toBeGreaterThan(0);
    expect(new Set(counts)).toEqual(new Set(['']));
  });

  it('without page numbers asked for, the contents are listed and no estimate is made', async () => {
    const { document } = await parts(await packDocx(thesisA(), preparedA()));
    const contents = contentsPage(document);
    expect(contents).toContain('2. Risultati');
    expect(contents).toContain('w:docPartGallery w:val="Table of Contents"');
    expect(results(contents, /PAGEREF/)).toEqual(Array(8).fill(''));
  });
});
