import fs from 'node:fs';
import { inflate } from 'pako';
import { PDFArray, PDFDict, PDFDocument, PDFHexString, PDFName, PDFRawStream, PDFRef, PDFString, StandardFonts, type PDFObject } from 'pdf-lib';
import { describe, expect, it } from 'vitest';
import type { PdfAInfo } from './pdfaInfo';
import { activeContentPdf, FIXTURE_LINKS } from './testing/activeContentPdf';
import { ENCRYPTED_PDF, PRODUCER, toPdfA, UNEMBEDDED_FONT } from './toPdfA';

const INFO: PdfAInfo = { title: 'La città', author: 'Anna Rossi', subject: 'Tesi di laurea · Lettere', lang: 'it', creator: 'Scriptor 0.13.1' };
const SRGB = new Uint8Array(fs.readFileSync(new URL('../../assets/sRGB.icc', import.meta.url)));
const name = (key: string) => PDFName.of(key);

async function converted(info: PdfAInfo = INFO, source?: Uint8Array) {
  const bytes = await toPdfA(source ?? (await activeContentPdf()), info);
  const doc = await PDFDocument.load(bytes, { updateMetadata: false });
  const resolve = (value: PDFObject | undefined) => (value instanceof PDFRef ? doc.context.lookup(value) : value);
  const dict = (value: PDFObject | undefined) => resolve(value) as PDFDict;
  const infoDict = dict(doc.context.trailerInfo.Info);
  const xmpStream = resolve(doc.catalog.get(name('Metadata'))) as PDFRawStream;
  return { bytes, doc, resolve, dict, infoDict, xmpStream, xmp: new TextDecoder().decode(xmpStream.contents) };
}

const textOf = (value: PDFObject | undefined) => (value instanceof PDFHexString || value instanceof PDFString ? value.decodeText() : undefined);

describe('toPdfA', () => {
  it('removes scripts, launch actions, the form and embedded files, and keeps URI and GoTo links', async () => {
    const { bytes, doc, dict } = await converted();
    // Not only unlinked: a removed script or attachment is not in the file at all.
    const written = new TextDecoder('latin1').decode(bytes);
    for (const gone of [FIXTURE_LINKS.script, FIXTURE_LINKS.launch, 'dati.txt']) expect(written).not.toContain(gone);
    for (const key of ['AA', 'OpenAction', 'AcroForm']) expect(doc.catalog.has(name(key)), key).toBe(false);
    const names = dict(doc.catalog.get(name('Names')));
    expect(names.has(name('JavaScript'))).toBe(false);
    expect(names.has(name('EmbeddedFiles'))).toBe(false);

    const [first] = doc.getPages();
    expect(first.node.has(name('AA'))).toBe(false);
    const annotations = (first.node.lookup(name('Annots'), PDFArray)).asArray().map(dict);
    const actions = annotations.map((annotation) => {
      expect(annotation.get(name('F'))?.toString()).toBe('4');
      expect(annotation.has(name('AA'))).toBe(false);
      const action = annotation.get(name('A')) && dict(annotation.get(name('A')));
      return action ? String(action.get(name('S'))) : null;
    });
    expect(actions).toEqual(['/URI', '/GoTo', null, null]);
    expect(textOf(dict(annotations[0].get(name('A'))).get(name('URI')))).toBe(FIXTURE_LINKS.uri);

    expect(dict(first.node.get(name('Group'))).get(name('CS'))).toBe(name('DeviceRGB'));
  });

  it('writes the same facts into the document information and the XMP, and nothing the thesis lacks', async () => {
    for (const info of [INFO, { ...INFO, author: '', subject: '', keywords: ['archivio', 'città'] }]) {
      const { infoDict, xmp, xmpStream, doc } = await converted(info);
      const entry = (key: string) => textOf(infoDict.get(name(key)));
      expect(entry('Title')).toBe(info.title);
      expect(entry('Author')).toBe(info.author || undefined);
      expect(xmp.includes('<dc:creator>')).toBe(Boolean(info.author));
      expect(entry('Subject')).toBe(info.subject || undefined);
      expect(xmp.includes('<dc:description>')).toBe(Boolean(info.subject));
      expect(entry('Keywords')).toBe(info.keywords?.join(', '));
      expect(entry('Creator')).toBe('Scriptor 0.13.1');
      expect(entry('Producer')).toBe(PRODUCER);
      expect(xmp).toContain(`<pdf:Producer>${PRODUCER}</pdf:Producer>`);

      const date = entry('CreationDate')!;
      expect(entry('ModDate')).toBe(date);
      const [, y, mo, d, h, mi, s] = /^D:(\d{4})(\d\d)(\d\d)(\d\d)(\d\d)(\d\d)Z$/.exec(date)!;
      expect(xmp).toContain(`<xmp:CreateDate>${y}-${mo}-${d}T${h}:${mi}:${s}Z</xmp:CreateDate>`);
      expect(textOf(doc.catalog.get(name('Lang')))).toBe('it');
      // Uncompressed, so that archive tools read it without a PDF parser.
      expect(xmpStream.dict.get(name('Filter'))).toBeUndefined();
      expect(xmpStream.dict.get(name('Subtype'))).toBe(name('XML'));
    }
  });

  it('embeds the sRGB profile as the output intent', async () => {
    const { doc, dict, resolve } = await converted();
    const [intent] = (resolve(doc.catalog.get(name('OutputIntents'))) as PDFArray).asArray().map(dict);
    expect(textOf(intent.get(name('OutputConditionIdentifier')))).toBe('sRGB IEC61966-2.1');
    expect(intent.get(name('S'))).toBe(name('GTS_PDFA1'));
    const profile = resolve(intent.get(name('DestOutputProfile'))) as PDFRawStream;
    expect(profile.dict.get(name('N'))?.toString()).toBe('3');
    expect(inflate(profile.contents)).toEqual(SRGB);
  });

  it('gives every conversion its own document id, the same in the trailer and the XMP', async () => {
    const ids = [];
    for (let i = 0; i < 2; i++) {
      const { doc, xmp } = await converted();
      const id = /<xmpMM:DocumentID>uuid:([0-9a-f-]{36})<\/xmpMM:DocumentID>/.exec(xmp)![1];
      expect(xmp).toContain(`<xmpMM:InstanceID>uuid:${id}</xmpMM:InstanceID>`);
      const trailer = (doc.context.trailerInfo.ID as PDFArray).asArray().map((part) => (part as PDFHexString).asString());
      expect(trailer).toEqual([id.replace(/-/g, ''), id.replace(/-/g, '')]);
      ids.push(id);
    }
    expect(ids[0]).not.toBe(ids[1]);
  });

  it('keeps thesis text as text in the XMP and the information alike', async () => {
    const title = 'A <b> & "C" \u0001 l\'uso\u000B \uD800fine';
    const { xmp, infoDict } = await converted({ ...INFO, title, author: 'Ö\u0000zil' });
    expect(xmp).toContain('<rdf:li xml:lang="x-default">A &lt;b&gt; &amp; &quot;C&quot;  l&#39;uso fine</rdf:li>');
    expect(textOf(infoDict.get(name('Title')))).toBe('A <b> & "C"  l\'uso fine');
    expect(textOf(infoDict.get(name('Author')))).toBe('Özil');
  });

  it.each([
    ['a font that is not embedded', async () => {
      const doc = await PDFDocument.create();
      doc.addPage().drawText('Capitolo 1', { font: await doc.embedFont(StandardFonts.Helvetica) });
      return doc.save();
    }, UNEMBEDDED_FONT],
    ['a password', async () => new Uint8Array(fs.readFileSync(new URL('./testing/encrypted.pdf', import.meta.url))), ENCRYPTED_PDF],
    ['broken bytes', async () => new TextEncoder().encode('%PDF-1.7\nnot really'), /./],
  ])('refuses a PDF with %s', async (_, source, message) => {
    await expect(toPdfA(await source(), INFO)).rejects.toThrow(message);
  });
});
