// @vitest-environment node
import { Packer } from 'docx';
import { describe, expect, it } from 'vitest';
import { buildDocxDocument } from '../../export/docx/build';
import { preparedA, thesisA, thesisB } from '../../export/docx/testFixtures';
import { attachWriterPasses, registerWriterPass } from '../../export/docx/writerPasses';
import { readDocumentModel, readPackageModel, type DocumentModel } from './readModel';
import { partsFromWriter, writerElement } from './writerParts';
import { parseXmlPart } from './package';
import { js2xml } from 'xml-js';

/** Packs a writer thesis, reading its model from the document object while its body is serialised. */
async function bothForms(project: ReturnType<typeof thesisA>) {
  const document = buildDocxDocument(project, preparedA());
  attachWriterPasses(document);
  let fromObject: DocumentModel | undefined;
  const remove = registerWriterPass((tree, context) => {
    if (context.part === 'body') fromObject = readDocumentModel(partsFromWriter(tree, context.document), { guess: true });
    return tree;
  });
  try {
    const bytes = new Uint8Array(await Packer.toArrayBuffer(document));
    return { fromObject: fromObject!, fromBytes: await readPackageModel(bytes, { guess: true }) };
  } finally {
    remove();
  }
}

describe("the writer's document read as it is packed", () => {
  it.each([
    ['A (every kind of content, pictures, lists, notes)', thesisA],
    ['B (mirrored pages, running heads)', thesisB],
  ])('%s gives the model its package gives', async (_, thesis) => {
    const { fromObject, fromBytes } = await bothForms(thesis());
    expect(fromObject.blocks.length).toBeGreaterThan(10);
    expect(fromObject.headers.size).toBeGreaterThan(0);
    expect(fromObject).toEqual(fromBytes);
  });

  it.each([
    ['a lone text', { 'w:t': [{ _attr: { 'xml:space': 'preserve' } }, ' a & b '] }, '<w:t xml:space="preserve"> a &amp; b </w:t>'],
    ['a number as text and as attribute', { 'w:sz': { _attr: { 'w:val': 24 } }, }, '<w:sz w:val="24"/>'],
    ['an empty list and an empty text', { 'w:p': [{ 'w:pPr': [] }, { 'w:t': '' }] }, '<w:p><w:pPr></w:pPr><w:t></w:t></w:p>'],
    ['attribute records anywhere in the list', { 'w:p': [{ 'w:r': {} }, { _attr: { 'w14:paraId': 'A' } }] }, '<w:p w14:paraId="A"><w:r/></w:p>'],
    ['a text after an element takes its place', { 'w:t': [{ 'w:x': {} }, 'y'] }, '<w:t>y</w:t>'],
    ['an empty text takes the place before it, and the next text takes its place', { 'w:p': [{ 'w:a': {} }, { 'w:b': {} }, '', 'y'] }, '<w:p><w:a/>y</w:p>'],
  ])('an element tree as the library writes it: %s', (_, tree, xml) => {
    expect(writerElement(tree)).toEqual(parseXmlPart(xml, 'part.xml'));
    expect(js2xml({ elements: [writerElement(tree)] })).toBe(js2xml({ elements: [parseXmlPart(xml, 'part.xml')] }));
  });
});
