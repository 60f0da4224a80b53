// @vitest-environment node
// Every layout choice the export states: written in its part with its value, read back from the
// package by the page estimator's reader, and, in a file without it, read as the default.
import JSZip from 'jszip';
import { beforeAll, describe, expect, it } from 'vitest';
import { createPageEstimator, type PageEstimate } from '../../pagination/estimator';
import type { Paragraph } from '../../pagination/model/content';
import { openPackage } from '../../pagination/model/package';
import { readPackageModel, type DocumentModel } from '../../pagination/model/readModel';
import type { DocNode, Project } from '../../document/project';
import { REASON_TEXTS } from '../../pagination/reasons';
import { packDocx } from './pack';
import { preparedA, thesisA } from './testFixtures';

async function withPartEdited(bytes: Uint8Array, path: string, edit: (xml: string) => string): Promise<Uint8Array> {
  const zip = await JSZip.loadAsync(bytes);
  zip.file(path, edit(await zip.file(path)!.async('string')));
  return zip.generateAsync({ type: 'uint8array' });
}

/** The part with every element closed at once written as one tag, as the schema reads it. */
const selfClosed = (xml: string) => xml.replace(/<(w:[A-Za-z]+)(\s[^>]*[^/])?><\/\1>/g, '<$1$2/>');

const pictureParagraph = (model: DocumentModel) =>
  model.blocks.find((block): block is Paragraph => block.kind === 'paragraph' && block.content.some((item) => item.kind === 'drawing'));

const readModel = (bytes: Uint8Array) => readPackageModel(bytes, { guess: true });

interface Stated {
  part: string;
  /** the element as written */
  written: RegExp;
  read: (model: DocumentModel) => unknown;
  value: unknown;
  /** without it: what to take out of the part, and what the reader then gives */
  without: RegExp;
  absent: unknown;
}

const STATED: [string, Stated][] = [
  ['widow and orphan control, on', {
    part: 'word/styles.xml', written: /<w:pPrDefault><w:pPr><w:widowControl w:val="1"\/>/,
    read: (m) => m.styles.paragraphDefaults.widowControl, value: true, without: /<w:widowControl w:val="1"\/>/g, absent: undefined,
  }],
  ['kerning, off', {
    part: 'word/styles.xml', written: /<w:rPrDefault><w:rPr>.*?<w:kern w:val="0"\/>.*?<\/w:rPr><\/w:rPrDefault>/,
    read: (m) => m.styles.runDefaults.kerning, value: 0, without: /<w:kern w:val="0"\/>/g, absent: undefined,
  }],
  ['space between Asian and Latin text, on', {
    part: 'word/styles.xml', written: /<w:pPrDefault><w:pPr>.*?<w:autoSpaceDE w:val="1"\/><w:autoSpaceDN w:val="1"\/>/,
    read: (m) => [m.styles.paragraphDefaults.autoSpaceDE, m.styles.paragraphDefaults.autoSpaceDN], value: [true, true],
    without: /<w:autoSpaceD[EN] w:val="1"\/>/g, absent: [undefined, undefined],
  }],
  ['a heading line height as a multiple of lines', {
    part: 'word/styles.xml', written: /w:styleId="Heading1">.*?<w:spacing [^>]*w:line="300" w:lineRule="auto"\/>/,
    read: (m) => m.styles.styles.get('Heading1')?.paragraph.lineSpacing, value: { rule: 'multiple', multiple: 1.25 },
    without: / w:lineRule="auto"/g, absent: { rule: 'multiple', multiple: 1.25 },
  }],
  ['tab stops every half inch', {
    part: 'word/settings.xml', written: /<w:defaultTabStop w:val="720"\/>/,
    read: (m) => m.defaultTabStop, value: 36, without: /<w:defaultTabStop [^>]*\/>/, absent: 36,
  }],
  ['no automatic hyphenation', {
    part: 'word/settings.xml', written: /<w:autoHyphenation w:val="false"\/>/,
    read: (m) => m.hyphenation.auto, value: false, without: /<w:autoHyphenation [^>]*\/>/, absent: false,
  }],
  ['punctuation not compressed', {
    part: 'word/settings.xml', written: /<w:characterSpacingControl w:val="doNotCompress"\/>/,
    read: (m) => m.breakRules.characterSpacingControl, value: 'doNotCompress', without: /<w:characterSpacingControl [^>]*\/>/, absent: undefined,
  }],
  ["current Word's compatibility mode", {
    part: 'word/settings.xml', written: /<w:compatSetting w:val="15" w:name="compatibilityMode"/,
    read: (m) => m.compatibilityMode, value: 15, without: /<w:compatSetting [^>]*\/>/, absent: 12,
  }],
  ['a separator of 6.25 points with the separator alone in it', {
    part: 'word/footnotes.xml',
    written: /<w:footnote w:type="separator" w:id="-1"><w:p><w:pPr><w:spacing w:before="0" w:after="0" w:line="125" w:lineRule="exact"\/><\/w:pPr><w:r><w:separator\/><\/w:r><\/w:p><\/w:footnote>/,
    read: (m) => {
      const [separator] = m.footnotes.separator as Paragraph[];
      return [separator.properties.lineSpacing, separator.content.map((item) => item.kind)];
    },
    value: [{ rule: 'exact', height: 6.25 }, []],
    without: /<w:spacing w:before="0" w:after="0" w:line="125" w:lineRule="exact"\/>/,
    absent: [{ rule: 'multiple', multiple: 1.5 }, []],
  }],
  ['single lines for the paragraph of a figure', {
    part: 'word/document.xml', written: /<w:keepNext\/><w:spacing w:before="240" w:line="240" w:lineRule="auto"\/><w:jc w:val="center"\/><\/w:pPr><w:r><w:drawing>/,
    read: (m) => pictureParagraph(m)?.properties.lineSpacing, value: { rule: 'multiple', multiple: 1 },
    without: / w:line="240" w:lineRule="auto"(?=\/><w:jc w:val="center"\/><\/w:pPr><w:r><w:drawing>)/g, absent: { rule: 'multiple', multiple: 1.5 },
  }],
  ['notes restarting in every section, declared for the document', {
    part: 'word/settings.xml', written: /<w:footnotePr><w:numRestart w:val="eachSect"\/>/,
    read: (m) => new Set(m.footnoteNumbers.map((n) => n.restart)), value: new Set(['eachSect']),
    without: /<w:footnotePr>.*?<\/w:footnotePr>/, absent: new Set(['continuous', 'eachSect']),
  }],
];

describe('the layout choices the Word export states', () => {
  let bytes: Uint8Array;
  let written: PageEstimate | undefined;
  const estimate = createPageEstimator({ guess: true });

  beforeAll(async () => {
    bytes = await packDocx(thesisA(), preparedA(), {
      pageNumbers: (body, context) => (written = estimate(body, context)),
    });
  });

  it.each(STATED)('%s: written, and read back', async (_, { part, written: element, read, value }) => {
    const xml = selfClosed(await (await JSZip.loadAsync(bytes)).file(part)!.async('string'));
    expect(xml).toMatch(element);
    expect(read(await readModel(bytes))).toEqual(value);
  });

  it.each(STATED)('%s: a file without it is read with the default', async (_, { part, without, read, absent }) => {
    const edited = await withPartEdited(bytes, part, (xml) => selfClosed(xml).replace(without, ''));
    expect(read(await readModel(edited))).toEqual(absent);
  });

  it('the file read back lays out as it was written', async () => {
    const read = estimate(await openPackage(bytes));
    expect(written?.pageCount).toBeGreaterThan(3);
    expect(read.pageCount).toBe(written?.pageCount);
    expect(read.bookmarks).toEqual(written?.bookmarks);
  });

  it("each section break is carried by the section's last paragraph, or by a paragraph of one point after a table or the contents", async () => {
    const model = await readModel(bytes);
    const carriers = model.blocks.filter((block): block is Paragraph => block.kind === 'paragraph' && !!block.endsSection);
    expect(carriers.length).toBeGreaterThan(2);
    for (const carrier of carriers) {
      const holdsText = carrier.content.some((item) => item.kind === 'text' && item.text.trim() !== '');
      expect(holdsText || carrier.properties.lineSpacing?.height === 1, JSON.stringify(carrier.properties)).toBe(true);
    }
  });

  it('a thesis in a font without the hollow bullet or the play sign draws them in one that has them, whose widths the layout knows', async () => {
    const item = (value: string, ...nested: DocNode[]): DocNode => ({ type: 'listItem', content: [{ type: 'paragraph', content: [{ type: 'text', text: value }] }, ...nested] });
    const bullets = (...items: DocNode[]): DocNode => ({ type: 'bulletList', content: items });
    const base = thesisA();
    const deep = bullets(item('Primo', bullets(item('Secondo', bullets(item('Terzo'))))));
    const chapters = base.chapters.map((chapter, i) => (i === 0 ? { ...chapter, content: { ...chapter.content, content: [...chapter.content.content!, deep] } } : chapter));
    const project: Project = { ...base, meta: { ...base.meta, font: 'lora' }, chapters };
    let estimate: PageEstimate | undefined;
    const lora = await packDocx(project, preparedA(), { pageNumbers: (body, context) => (estimate = createPageEstimator({ guess: true })(body, context)) });
    const numbering = selfClosed(await (await JSZip.loadAsync(lora)).file('word/numbering.xml')!.async('string'));
    expect(numbering).toMatch(/<w:lvl w:ilvl="2"[^>]*>(?:(?!<\/w:lvl>).)*<w:lvlText w:val="◦"\/>(?:(?!<\/w:lvl>).)*<w:rFonts w:ascii="Times New Roman"/);
    const hollow = (await readModel(lora)).blocks.filter((b): b is Paragraph => b.kind === 'paragraph' && b.list?.text === '◦');
    expect(hollow.map((b) => b.list?.run.font)).toEqual(['Times New Roman']);
    expect(estimate?.guesses?.map((g) => g.reason)).not.toContain(REASON_TEXTS.characterWidthFontIsnt);
  });
});
