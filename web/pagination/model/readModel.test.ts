import { readFileSync } from 'node:fs';
import JSZip from 'jszip';
import { describe, expect, it } from 'vitest';
import type { Block, InlineItem, Paragraph, TextItem } from './content';
import { deobfuscateFont } from './embeddedFonts';
import { pictureSize } from './pictures';
import { readPackageModel, type DocumentModel } from './readModel';

const W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"';
const REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';

interface Snippet {
  body: string;
  styles?: string;
  numbering?: string;
  settings?: string;
  footnotes?: string;
  footer?: string;
  /** custom XML parts with their store ids */
  stores?: Record<string, string>;
}

/** A real package around the snippet, made the way Word lays its parts out. */
async function docx(snippet: Snippet): Promise<Uint8Array> {
  const zip = new JSZip();
  const rels: string[] = [];
  const part = (kind: string, file: string, root: string, xml: string | undefined) => {
    if (xml === undefined) return;
    zip.file(`word/${file}`, `<w:${root} ${W}>${xml}</w:${root}>`);
    rels.push(`<Relationship Id="r${kind}" Type="${REL}/${kind}" Target="${file}"/>`);
  };
  part('styles', 'styles.xml', 'styles', snippet.styles);
  part('numbering', 'numbering.xml', 'numbering', snippet.numbering);
  part('settings', 'settings.xml', 'settings', snippet.settings);
  part('footnotes', 'footnotes.xml', 'footnotes', snippet.footnotes);
  part('footer', 'footer1.xml', 'ftr', snippet.footer);
  Object.entries(snippet.stores ?? {}).forEach(([id, xml], i) => {
    zip.file(`customXml/item${i + 1}.xml`, xml);
    zip.file(`customXml/itemProps${i + 1}.xml`, `<ds:datastoreItem ds:itemID="${id}" xmlns:ds="http://schemas.openxmlformats.org/officeDocument/2006/customXml"/>`);
    zip.file(`customXml/_rels/item${i + 1}.xml.rels`, `<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="${REL}/customXmlProps" Target="itemProps${i + 1}.xml"/></Relationships>`);
  });
  zip.file('word/document.xml', `<w:document ${W}><w:body>${snippet.body}</w:body></w:document>`);
  zip.file('word/_rels/document.xml.rels', `<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">${rels.join('')}</Relationships>`);
  zip.file('_rels/.rels', `<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="${REL}/officeDocument" Target="word/document.xml"/></Relationships>`);
  return zip.generateAsync({ type: 'uint8array' });
}

const read = async (snippet: Snippet, guess = true) => readPackageModel(await docx(snippet), { guess });
const paragraphs = (model: DocumentModel) => model.blocks.filter((b): b is Paragraph => b.kind === 'paragraph');
const texts = (block: Block | undefined) =>
  block?.kind === 'paragraph' ? block.content.filter((i): i is TextItem => i.kind === 'text') : [];
const kinds = (items: InlineItem[]) => items.map((i) => i.kind);

const p = (runs: string, pPr = '') => `<w:p>${pPr ? `<w:pPr>${pPr}</w:pPr>` : ''}${runs}</w:p>`;
const r = (text: string, rPr = '') => `<w:r>${rPr ? `<w:rPr>${rPr}</w:rPr>` : ''}<w:t xml:space="preserve">${text}</w:t></w:r>`;
const numbered = (numId: number, level: number, text: string) => p(r(text), `<w:numPr><w:ilvl w:val="${level}"/><w:numId w:val="${numId}"/></w:numPr>`);
const level = (ilvl: number, text: string, extra = '') =>
  `<w:lvl w:ilvl="${ilvl}"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="${text}"/>${extra}</w:lvl>`;
const listNumbers = (model: DocumentModel) => paragraphs(model).map((para) => para.list?.text);

const STORE_ID = '{11111111-2222-3333-4444-555555555555}';
const bound = (shown: string) =>
  `<w:sdt><w:sdtPr><w:dataBinding w:prefixMappings="xmlns:ns0='urn:thesis'" w:xpath="/ns0:thesis[1]/ns0:title[1]" w:storeItemID="${STORE_ID.toLowerCase()}"/></w:sdtPr><w:sdtContent>${p(r(shown))}</w:sdtContent></w:sdt>`;
const store = { [STORE_ID]: '<t:thesis xmlns:t="urn:thesis"><t:author>A</t:author><t:title>Il paesaggio</t:title></t:thesis>' };

describe('reading the document model from a package', () => {
  const cases: [string, Snippet, (model: DocumentModel) => void][] = [
    ['a style chain with a cycle stops at the repeated style', {
      styles: `<w:style w:styleId="A"><w:basedOn w:val="B"/><w:pPr><w:spacing w:after="240"/></w:pPr></w:style>
        <w:style w:styleId="B"><w:basedOn w:val="A"/><w:pPr><w:spacing w:before="120" w:after="0"/></w:pPr></w:style>`,
      body: p(r('x'), '<w:pStyle w:val="A"/>'),
    }, (model) => {
      expect(paragraphs(model)[0].properties).toMatchObject({ spaceBefore: 6, spaceAfter: 12 });
    }],
    ['sizes: half points, raised text and small capitals', {
      body: p(r('a', '<w:sz w:val="21"/>') + r('b', '<w:sz w:val="22"/><w:vertAlign w:val="superscript"/>') + r('aB', '<w:sz w:val="22"/><w:smallCaps/>')),
    }, (model) => {
      expect(texts(model.blocks[0]).map((t) => [t.text, t.size, t.lineSize])).toEqual([
        ['a', 10.5, 10.5], ['b', 7, 11], ['A', 9, 11], ['B', 11, 11],
      ]);
    }],
    ['three columns spaced 36 points in 468 points of text', {
      body: `${p(r('x'))}<w:sectPr><w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="1440" w:bottom="1440" w:left="1440" w:right="1440"/><w:cols w:num="3" w:space="720"/></w:sectPr>`,
    }, (model) => {
      expect(model.sections[0].columns).toEqual([132, 132, 132]);
      expect(model.reasons).toEqual([]);
    }],
    ['columns that leave no room are a reason, never a negative width', {
      body: `${p(r('x'))}<w:sectPr><w:cols w:num="20" w:space="720"/></w:sectPr>`,
    }, (model) => {
      expect(model.sections[0].columns.every((w) => w === 0)).toBe(true);
      expect(model.reasons.map((x) => x.text)).toEqual(['columns that leave no room for text']);
    }],
    ['no compatibility setting lays the document out as mode 12', { body: p(r('x')), settings: '<w:defaultTabStop w:val="709"/>' }, (model) => {
      expect(model.compatibilityMode).toBe(12);
      expect(model.defaultTabStop).toBeCloseTo(35.45);
      expect(model.unsupported).toBeUndefined();
    }],
    ['a compatibility mode Word is not laid out as is a reason for the whole document', {
      body: p(r('x')),
      settings: '<w:compat><w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" w:val="13"/></w:compat>',
    }, (model) => {
      expect(model.unsupported?.text).toBe("a document in a compatibility mode Word hasn't been seen laying out");
    }],
    ['a note reference with its own mark has no number and does not count', {
      body: p(`<w:r><w:footnoteReference w:id="1"/></w:r><w:r><w:footnoteReference w:customMarkFollows="1" w:id="2"/><w:t>*</w:t></w:r><w:r><w:footnoteReference w:id="3"/></w:r>`),
      footnotes: ['1', '2', '3'].map((id) => `<w:footnote w:id="${id}">${p('<w:r><w:footnoteRef/></w:r>' + r(`nota ${id}`))}</w:footnote>`).join(''),
    }, (model) => {
      const refs = paragraphs(model)[0].content.flatMap((i) => (i.kind === 'noteReference' ? [i.label ?? null] : []));
      expect(refs).toEqual(['1', null, '2']);
      expect(kinds((model.footnotes.notes.get('2')?.[0] as Paragraph).content)).toEqual(['noteMark', 'text']);
    }],
    ['"%n" placeholders count from level 0, and a level restarted only after level 1 keeps its count', {
      numbering: `<w:abstractNum w:abstractNumId="0">${level(0, '%1.')}${level(1, '%1.%2.')}${level(2, '%1.%2.%3.', '<w:lvlRestart w:val="1"/>')}</w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>`,
      body: [numbered(1, 0, 'a'), numbered(1, 1, 'b'), numbered(1, 2, 'c'), numbered(1, 1, 'd'), numbered(1, 2, 'e'), numbered(1, 0, 'f'), numbered(1, 2, 'g')].join(''),
    }, (model) => {
      expect(listNumbers(model)).toEqual(['1.', '1.1.', '1.1.1.', '1.2.', '1.2.2.', '2.', '2.1.1.']);
    }],
    ['instances of one definition share its counters; a start override restarts the instance', {
      numbering: `<w:abstractNum w:abstractNumId="0">${level(0, '%1)')}</w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>
        <w:num w:numId="2"><w:abstractNumId w:val="0"/></w:num>
        <w:num w:numId="3"><w:abstractNumId w:val="0"/><w:lvlOverride w:ilvl="0"><w:startOverride w:val="1"/></w:lvlOverride></w:num>`,
      body: [numbered(1, 0, 'a'), numbered(2, 0, 'b'), numbered(3, 0, 'c'), numbered(3, 0, 'd')].join(''),
    }, (model) => {
      expect(listNumbers(model)).toEqual(['1)', '2)', '1)', '2)']);
    }],
    ['a list defined by a list style takes the levels of the style\'s own list', {
      styles: '<w:style w:type="numbering" w:styleId="Elenco"><w:pPr><w:numPr><w:numId w:val="2"/></w:numPr></w:pPr></w:style>',
      numbering: `<w:abstractNum w:abstractNumId="0"><w:numStyleLink w:val="Elenco"/></w:abstractNum>
        <w:abstractNum w:abstractNumId="1"><w:styleLink w:val="Elenco"/><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="lowerRoman"/><w:lvlText w:val="%1."/></w:lvl></w:abstractNum>
        <w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num><w:num w:numId="2"><w:abstractNumId w:val="1"/></w:num>`,
      body: [numbered(1, 0, 'a'), numbered(2, 0, 'b')].join(''),
    }, (model) => {
      expect(listNumbers(model)).toEqual(['i.', 'ii.']);
      expect(model.reasons).toEqual([]);
    }],
    ['a data binding whose value is the text shown is dropped', { body: bound('Il paesaggio'), stores: store }, (model) => {
      expect(model.reasons).toEqual([]);
      expect(texts(model.blocks[0])[0].text).toBe('Il paesaggio');
    }],
    ['a data binding Word would fill with other text ends the pass even when guessing', { body: bound('Titolo') + p(r('dopo')), stores: store }, (model) => {
      expect(model.stoppedAt?.text).toBe('a content control Word fills in from custom XML with other text than is written in it');
      expect(model.blocks.map((b) => b.kind)).toEqual(['unsupported']);
    }],
    ['a preserved lone blank is text, not space between elements', { body: p(r('a') + r(' ') + r('b')) }, (model) => {
      expect(texts(model.blocks[0]).map((t) => t.text).join('')).toBe('a b');
    }],
    ['PAGE in a footer keeps its text, NUMPAGES is laid out with the page count', {
      body: `${p(r('x'))}<w:sectPr><w:footerReference w:type="default" r:id="rfooter"/></w:sectPr>`,
      footer: p(`<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r>${r('7')}<w:r><w:fldChar w:fldCharType="end"/></w:r>`
        + `<w:fldSimple w:instr=" NUMPAGES \\* roman ">${r('9')}</w:fldSimple>`),
    }, (model) => {
      const content = (model.footers.get('rfooter')?.[0] as Paragraph).content;
      expect(content.map((i) => (i.kind === 'text' ? i.text : i.kind === 'field' ? `${i.type} ${i.format}` : i.kind))).toEqual(['7', 'NUMPAGES roman']);
      expect(model.sections[0].footers.default).toBe('rfooter');
    }],
    ['page references in the body are fields, relative ones listed under their bookmark', {
      body: p(`<w:bookmarkStart w:id="0" w:name="_Toc1"/><w:fldSimple w:instr='PAGEREF "_Toc1" \\h'>${r('3')}</w:fldSimple><w:fldSimple w:instr="PAGEREF _Toc1 \\p">${r('sopra')}</w:fldSimple>`),
    }, (model) => {
      expect(kinds(paragraphs(model)[0].content)).toEqual(['bookmark', 'field', 'field']);
      expect(model.relativeReferences).toEqual(new Map([['_Toc1', ['field 2']]]));
    }],
    ['a date outside headers is a reason on its paragraph, which keeps its text when guessing', {
      body: p(`<w:fldSimple w:instr="DATE">${r('1/1/2027')}</w:fldSimple>`),
    }, (model) => {
      expect(paragraphs(model)[0].unsupported?.text).toBe('a date or time, which Word writes when it opens the document');
      expect(texts(model.blocks[0])[0].text).toBe('1/1/2027');
    }],
    ['an imported document ends the pass even when guessing', { body: p(r('prima')) + '<w:altChunk r:id="rchunk"/>' + p(r('dopo')) }, (model) => {
      expect(model.stoppedAt?.text).toBe('an imported document');
      expect(model.blocks.map((b) => b.kind)).toEqual(['paragraph', 'unsupported']);
    }],
    ['a paragraph style the styles part does not define stands for the default one', {
      styles: '<w:style w:styleId="Normal" w:default="1"><w:pPr><w:spacing w:after="100" w:line="360" w:lineRule="auto"/></w:pPr></w:style>',
      body: p(r('voce'), '<w:pStyle w:val="TOC1"/>'),
    }, (model) => {
      expect(paragraphs(model)[0].properties).toMatchObject({ spaceAfter: 5, lineSpacing: { rule: 'multiple', multiple: 1.5 } });
    }],
    ['widow control set nowhere stays off', { body: p(r('x')), styles: '<w:style w:styleId="Normal" w:default="1"/>' }, (model) => {
      expect(paragraphs(model)[0].properties.widowControl).toBeUndefined();
    }],
  ];
  it.each(cases)('%s', async (_what, snippet, check) => {
    check(await read(snippet));
  });

  it('without guessing, the first reason replaces its item and ends the pass', async () => {
    const model = await read({ body: p(`<w:fldSimple w:instr="TIME">${r('12:00')}</w:fldSimple>`) + p(r('dopo')) }, false);
    expect(model.stoppedAt?.text).toBe('a date or time, which Word writes when it opens the document');
    expect(model.blocks.map((b) => b.kind)).toEqual(['unsupported']);
  });
});

describe('bad packages', () => {
  const zipOf = async (files: Record<string, string>) => {
    const zip = new JSZip();
    Object.entries(files).forEach(([name, text]) => zip.file(name, text));
    return zip.generateAsync({ type: 'uint8array' });
  };
  const rootRels = (target: string) => `<Relationships xmlns="x"><Relationship Id="rId1" Type="${REL}/officeDocument" Target="${target}"/></Relationships>`;
  const cases: [string, () => Promise<Uint8Array>, string][] = [
    ['not a ZIP', async () => new TextEncoder().encode('%PDF-1.4'), "The file isn't a Word document: it isn't a ZIP package"],
    ['no document part', () => zipOf({ '_rels/.rels': rootRels('word/document.xml') }), 'The package has no document part (word/document.xml)'],
    ['a document target that climbs out of the package', () => zipOf({ '_rels/.rels': rootRels('../../document.xml'), 'word/document.xml': `<w:document ${W}><w:body/></w:document>` }), 'The package has no document part (../../document.xml)'],
    ['XML that is not well formed', async () => docx({ body: p(r('x')), styles: '<w:style>' }), 'The part word/styles.xml isn\'t well-formed XML'],
  ];
  it.each(cases)('%s is an error that says so', async (_what, bytes, message) => {
    await expect(readPackageModel(await bytes())).rejects.toThrow(message);
  });

  it('missing optional parts take their defaults', async () => {
    const model = await read({ body: p(r('x')) });
    expect(model.sections[0]).toMatchObject({ pageWidth: 612, pageHeight: 792, marginLeft: 72, columns: [468], numberFormat: 'decimal' });
    expect(paragraphs(model)[0].style).toBe('Normal');
    expect(texts(model.blocks[0])[0]).toMatchObject({ font: 'Times New Roman', size: 10 });
  });
});

describe('binary headers', () => {
  const bytes = (...parts: number[][]) => new Uint8Array(parts.flat());
  const u32 = (n: number) => [n >>> 24, (n >>> 16) & 255, (n >>> 8) & 255, n & 255];
  const png = (width: number, height: number) => bytes([0x89, 0x50, 0x4e, 0x47, 13, 10, 26, 10], u32(13), [73, 72, 68, 82], u32(width), u32(height), [8, 2, 0, 0, 0], u32(0), u32(9), [0x70, 0x48, 0x59, 0x73], u32(2835), u32(2835), [1], u32(0));
  const cases: [string, Uint8Array, ReturnType<typeof pictureSize>][] = [
    ['a PNG with its density', png(640, 480), { width: 640, height: 480, dpiX: 72.009, dpiY: 72.009 }],
    ['a PNG cut short', png(640, 480).subarray(0, 20), undefined],
    ['a JPEG with JFIF density', bytes([0xff, 0xd8, 0xff, 0xe0, 0, 16, 0x4a, 0x46, 0x49, 0x46, 0, 1, 1, 1, 0, 96, 0, 96, 0, 0], [0xff, 0xc0, 0, 11, 8, 1, 44, 2, 88, 3, 1]), { width: 600, height: 300, dpiX: 96, dpiY: 96 }],
    ['a JPEG segment length below 2 ends the scan', bytes([0xff, 0xd8, 0xff, 0xe1, 0, 0, 0xff, 0xc0, 0, 11, 8, 1, 44, 2, 88]), undefined],
    ['a JPEG whose segments run past its end', bytes([0xff, 0xd8, 0xff, 0xe1, 0xff, 0xf0]), undefined],
    ['a GIF', bytes([...new TextEncoder().encode('GIF89a')], [0x20, 3, 0x58, 2]), { width: 800, height: 600 }],
    ['a bottom-up BMP', bytes([0x42, 0x4d], Array(16).fill(0), [100, 0, 0, 0], [0x38, 0xff, 0xff, 0xff]), { width: 100, height: 200 }],
  ];
  it.each(cases)('%s', (_what, data, expected) => {
    const size = pictureSize(data);
    if (!expected) return expect(size).toBeUndefined();
    expect(Object.keys(size ?? {}).sort()).toEqual(Object.keys(expected).sort());
    for (const [key, value] of Object.entries(expected)) expect(size?.[key as keyof typeof size]).toBeCloseTo(value as number, 2);
  });

  it('an embedded font is restored by XORing its first 32 bytes with the key read from the end', () => {
    const key = '{00112233-4455-6677-8899-AABBCCDDEEFF}';
    const font = Uint8Array.from({ length: 40 }, (_, i) => i);
    const hidden = deobfuscateFont(font, key)!;
    expect(hidden[0]).toBe(0 ^ 0xff);
    expect(hidden[15]).toBe(15 ^ 0x00);
    expect(hidden.subarray(32)).toEqual(font.subarray(32));
    expect(deobfuscateFont(hidden, key)).toEqual(font);
    expect(deobfuscateFont(font, '{0011}')).toBeUndefined();
  });
});

describe('a document made by another word processor', () => {
  it('reads the imported thesis with no reason', async () => {
    const bytes = new Uint8Array(readFileSync(new URL('../../editor/import/fixtures/tesi.docx', import.meta.url)));
    const model = await readPackageModel(bytes);
    expect(model.stoppedAt).toBeUndefined();
    expect(model.reasons).toEqual([]);
    expect(model.footnotes.notes.size).toBeGreaterThan(0);
    expect(paragraphs(model).some((para) => para.content.some((item) => item.kind === 'noteReference'))).toBe(true);
  });
});
