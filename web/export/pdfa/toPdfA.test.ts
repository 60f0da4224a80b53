import fs from 'node:fs';
import { inflate } from 'pako';
import { PDFArray, PDFDict, PDFDocument, PDFHexString, PDFName, PDFRawStream, PDFRef, PDFString, StandardFonts, type PDFObject, type PDFPage } from 'pdf-lib';
import { describe, expect, it } from 'vitest';
import type { PdfAInfo } from './pdfaInfo';
import { activeContentPdf, FIXTURE_LINKS } from './testing/activeContentPdf';
import { lzwCompress } from './testing/hostilePdfs';
import { CMYK_COLOUR, DAMAGED_PDF, ENCRYPTED_PDF, LZW_NOT_CONVERTIBLE, PRODUCER, toPdfA, UNEMBEDDED_FONT } from './toPdfA';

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

// One page drawn by `edit`, which may add resources and content; the page's own stream comes first.
async function pdfWith(edit: (doc: PDFDocument, page: PDFPage) => void): Promise<Uint8Array> {
  const doc = await PDFDocument.create({ updateMetadata: false });
  const page = doc.addPage([200, 200]);
  page.drawRectangle({ x: 10, y: 10, width: 20, height: 20 });
  edit(doc, page);
  return doc.save({ useObjectStreams: false });
}

const draw = (doc: PDFDocument, page: PDFPage, operators: string) =>
  page.node.addContentStream(doc.context.register(doc.context.stream(operators)));
const UNTYPED_HELVETICA = { Subtype: 'Type1', BaseFont: 'Helvetica' };

describe('toPdfA on what a page draws with', () => {
  it.each([
    ['an untyped font drawn only inside a form', (doc: PDFDocument, page: PDFPage) => {
      const form = doc.context.register(doc.context.stream('BT /F 9 Tf (x) Tj ET', {
        Type: 'XObject', Subtype: 'Form', BBox: [0, 0, 50, 50], Resources: { Font: { F: doc.context.obj(UNTYPED_HELVETICA) } },
      }));
      page.node.setXObject(PDFName.of('Fm'), form);
      draw(doc, page, '/Fm Do');
    }, UNEMBEDDED_FONT],
    ['an untyped font in resources the page inherits', (doc: PDFDocument, page: PDFPage) => {
      draw(doc, page, 'BT /F 9 Tf (x) Tj ET');
      const resources = page.node.Resources()!;
      resources.set(PDFName.of('Font'), doc.context.obj({ F: doc.context.obj(UNTYPED_HELVETICA) }));
      doc.catalog.Pages().set(PDFName.of('Resources'), resources);
      page.node.delete(PDFName.of('Resources'));
    }, UNEMBEDDED_FONT],
    ['a composite font whose untyped descendant is not embedded', (doc: PDFDocument, page: PDFPage) => {
      const descendant = doc.context.obj({ Subtype: 'CIDFontType2', BaseFont: 'Arial', FontDescriptor: { Type: 'FontDescriptor', FontName: 'Arial' } });
      page.node.setFontDictionary(PDFName.of('F'), doc.context.register(doc.context.obj({ Subtype: 'Type0', BaseFont: 'Arial', DescendantFonts: [descendant] })));
    }, UNEMBEDDED_FONT],
    ['a content stream that is not in the file', (_doc: PDFDocument, page: PDFPage) => {
      page.node.addContentStream(PDFRef.of(9999));
    }, DAMAGED_PDF],
    ['a separation colour standing in for CMYK', (doc: PDFDocument, page: PDFPage) => {
      const tint = doc.context.obj({ FunctionType: 2, Domain: [0, 1], C0: [0, 0, 0, 0], C1: [0, 0, 0, 1], N: 1 });
      page.node.Resources()!.set(PDFName.of('ColorSpace'), doc.context.obj({ CS0: [PDFName.of('Separation'), PDFName.of('Oro'), PDFName.of('DeviceCMYK'), tint] }));
      draw(doc, page, '/CS0 cs 1 scn 0 0 5 5 re f');
    }, CMYK_COLOUR],
    ['an inline picture compressed with LZW', (doc: PDFDocument, page: PDFPage) => {
      draw(doc, page, 'q 5 0 0 5 0 0 cm BI /W 1 /H 1 /CS /G /BPC 8 /F /LZW ID \x80\x0b\x60\x50 EI Q');
    }, LZW_NOT_CONVERTIBLE],
  ])('refuses %s', async (_, edit, message) => {
    await expect(toPdfA(await pdfWith(edit), INFO)).rejects.toThrow(message);
  });

  it('accepts CMYK described by an ICC profile, which covers its own colours', async () => {
    const source = await pdfWith((doc, page) => {
      const profile = doc.context.register(doc.context.stream(new Uint8Array(132), { N: 4, Alternate: 'DeviceCMYK' }));
      page.node.Resources()!.set(PDFName.of('ColorSpace'), doc.context.obj({ CS0: [PDFName.of('ICCBased'), profile] }));
      draw(doc, page, '/CS0 cs 0 0 0 1 scn 0 0 5 5 re f');
    });
    await expect(toPdfA(source, INFO)).resolves.toBeInstanceOf(Uint8Array);
  });

  it('repacks LZW after a hexadecimal step with Flate, keeping its predictor and the data it decodes to', async () => {
    const data = '-----A-----';
    const hex = [...lzwCompress(new TextEncoder().encode(data))].map((byte) => byte.toString(16).padStart(2, '0')).join('') + '>';
    const source = await pdfWith((doc, page) => {
      const stream = doc.context.register(doc.context.stream(hex, {
        Type: 'XObject', Subtype: 'Image', Width: 11, Height: 1, ColorSpace: 'DeviceGray', BitsPerComponent: 8,
        Filter: ['ASCIIHexDecode', 'LZWDecode'], DecodeParms: [null, { Predictor: 2, Columns: 11, EarlyChange: 1 }],
      }));
      page.node.setXObject(PDFName.of('Im'), stream);
      draw(doc, page, '/Im Do');
    });
    const { doc } = await converted(INFO, source);
    const image = doc.context.enumerateIndirectObjects().map(([, object]) => object)
      .find((object): object is PDFRawStream => object instanceof PDFRawStream && object.dict.get(name('Subtype')) === name('Image'))!;
    expect(image.dict.get(name('Filter'))).toBe(name('FlateDecode'));
    expect(image.dict.lookup(name('DecodeParms'), PDFDict).get(name('Predictor'))?.toString()).toBe('2');
    expect(image.dict.lookup(name('DecodeParms'), PDFDict).has(name('EarlyChange'))).toBe(false);
    expect(new TextDecoder().decode(inflate(image.contents))).toBe(data);
  });
});
