// The thesis as the docx library's Document: front section, one section per chapter, closing
// sections. Pure: no DOM, so it runs in the export worker, in tests and in benches alike; the
// pictures and QR codes come prepared by the page.
import {
  AlignmentType, Bookmark, Document, Footer, Header, HeadingLevel, ImageRun, PageBreak, Paragraph, Tab, TabStopType,
  Table, TableCell, TableLayoutType, TableOfContents, TableRow, TextRun, VerticalAlignTable, WidthType,
  BorderStyle, type FileChild, type IContext, type ISectionOptions, type ITableOfContentsOptions, type IXmlableObject,
  type ParagraphChild,
} from 'docx';
import type { DocNode, Project } from '../../document/project';
import { chapterLabel, docLabel, type DocLabelKey } from '../../document/labels';
import { fontById } from '../../document/fonts';
import { plainTextParagraphs } from '../../document/plainParagraphs';
import { walkNodes } from '../../document/text';
import { translate } from '../../i18n';
import { isRtlLanguage } from '../../language/languages';
import { renderContext, shortUrl, type RenderContext } from '../html';
import { buildBibliography } from '../notes';
import { exportPaper } from '../paper';
import { bookmarkNames, FIXED_BOOKMARKS, type BookmarkKey, type BookmarkNames } from './bookmarks';
import { DocxContentWriter, PICTURE_LINE, citationRuns, listStart, type PreparedDocx } from './blocks';
import { pageGeometry, type PageGeometry } from './geometry';
import { headerFooterLine } from './headerFooter';
import { documentNumbering, documentStyles, STYLE } from './styles';
import { safeText, textRuns } from './text';
import { setDocumentFacts } from './writerPasses';
import './ownSettings';
import './statedLayout';
import './fieldPasses';
import { registerTableOfContents, type PageEstimator } from './fields';

export interface DocxBuildOptions {
  /**
   * The page estimator the field passes ask while the document is packed. Without it the contents
   * list the headings without page numbers, and Word fills them when it updates the fields on
   * opening.
   */
  pageNumbers?: PageEstimator;
}

/** Twips between default tab stops: half an inch, Word's own. */
const DEFAULT_TAB_STOP = 720;
/** The compatibility mode of the layout the page estimator reproduces: current Word's. */
const COMPATIBILITY_MODE = 15;

const hex6 = (color: string) => color.replace(/^#/, '').toUpperCase();

/** Creator of the document properties: the author, else the program. */
export const creatorOf = (project: Project): string => safeText(project.meta.author.trim()) || 'Scriptor';

interface Built {
  context: RenderContext;
  page: PageGeometry;
  names: BookmarkNames;
  writer: DocxContentWriter;
  prepared: PreparedDocx;
}

/** Every bookmark of the output in document order, for the names to be given out at once. */
function bookmarkKeys(project: Project, sourceIds: readonly string[]): BookmarkKey[] {
  const keys: BookmarkKey[] = [];
  for (const chapter of project.chapters) {
    keys.push({ kind: 'block', id: chapter.id });
    walkNodes(chapter.content, (node) => {
      const id = node.attrs?.id;
      if ((node.type === 'heading' || node.type === 'figure' || node.type === 'anchor') && typeof id === 'string' && id) {
        keys.push({ kind: 'block', id });
      }
    });
  }
  for (const id of sourceIds) keys.push({ kind: 'source', id });
  return keys;
}

function orderedListStarts(project: Project): number[] {
  const starts: number[] = [];
  for (const chapter of project.chapters) {
    walkNodes(chapter.content, (node: DocNode) => {
      if (node.type === 'orderedList') starts.push(listStart(node.attrs?.start));
    });
  }
  return starts;
}

/* ---------- Front matter ---------- */

function titlePage({ context, page }: Built): FileChild[] {
  const { meta } = context.project;
  const label = (key: DocLabelKey) => docLabel(context.lang, key);
  const blocks: FileChild[] = [];
  const centred = (text: string, run: Parameters<typeof textRuns>[1], spacing?: { before?: number; after?: number }) => {
    if (!text.trim()) return;
    blocks.push(new Paragraph({ alignment: AlignmentType.CENTER, ...(spacing ? { spacing } : {}), children: textRuns(text, run) }));
  };
  centred(meta.university, { size: 32, bold: true, allCaps: true });
  centred(meta.department, { size: 26 }, { before: 120 });
  if (meta.degree.trim()) centred(`${label('degreeIn')} ${meta.degree}`, { italics: true }, { before: 120 });
  centred(meta.thesisType.toLocaleUpperCase(context.lang), { size: 20 }, { before: 2600, after: 360 });
  centred(meta.title.trim() ? meta.title : translate('Tesi senza titolo'), { size: 48, bold: true }, { before: meta.thesisType.trim() ? 0 : 2600 });
  centred(meta.subtitle, { size: 30, italics: true }, { before: 200 });

  const tabs = [{ type: TabStopType.RIGHT, position: page.textWidth }];
  const row = (left: ParagraphChild[], right: ParagraphChild[], before?: number) =>
    new Paragraph({ tabStops: tabs, ...(before ? { spacing: { before } } : {}), children: [...left, new TextRun({ children: [new Tab()] }), ...right] });
  const supervisor = meta.supervisor.trim();
  const author = meta.author.trim();
  if (supervisor || author) {
    blocks.push(row(
      supervisor ? textRuns(label('supervisor'), { italics: true }) : [],
      author ? textRuns(label('candidate'), { italics: true }) : [],
      3000,
    ));
    blocks.push(row(textRuns(supervisor), textRuns(author)));
  }
  const coSupervisor = meta.coSupervisor.trim();
  const studentId = meta.studentId.trim();
  if (coSupervisor || studentId) {
    blocks.push(row(
      coSupervisor ? textRuns(`${label('coSupervisor')}: ${coSupervisor}`, { italics: true }) : [],
      studentId ? textRuns(`${label('studentId')} ${studentId}`, { size: 20 }) : [],
      200,
    ));
  }
  if (meta.academicYear.trim()) centred(`${label('academicYear')} ${meta.academicYear}`, {}, { before: 1400 });
  return blocks;
}

/** The library's contents block, handed to the field passes to be filled with the headings. */
class ContentsBlock extends TableOfContents {
  constructor(alias: string, private readonly switches: ITableOfContentsOptions, private readonly textWidth: number) {
    super(alias, switches);
  }

  prepForXml(context: IContext): IXmlableObject | undefined {
    const sdt = super.prepForXml(context);
    if (sdt) registerTableOfContents(sdt, { properties: this.switches, textWidth: this.textWidth });
    return sdt;
  }
}

const CONTENTS_SWITCHES: ITableOfContentsOptions = { hyperlink: true, headingStyleRange: '1-3' };

function plainParagraphs(text: string, alignment: (typeof AlignmentType)[keyof typeof AlignmentType], italics = false): Paragraph[] {
  return plainTextParagraphs(text).map((lines) => new Paragraph({
    alignment,
    children: lines.flatMap((line, i) => [...(i > 0 ? [new TextRun({ break: 1 })] : []), ...textRuns(line, { italics })]),
  }));
}

function titledHeading(bookmark: string, title: string, pageBreakBefore = false): Paragraph {
  return new Paragraph({
    heading: HeadingLevel.HEADING_1,
    ...(pageBreakBefore ? { pageBreakBefore } : {}),
    children: [new Bookmark({ id: bookmark, children: textRuns(title) })],
  });
}

function frontMatter(built: Built): FileChild[] {
  const { context } = built;
  const { meta } = context.project;
  const blocks = titlePage(built);
  if (meta.dedication.trim()) {
    blocks.push(new Paragraph({ children: [new PageBreak()] }), new Paragraph({ spacing: { before: 4000 } }));
    blocks.push(...plainParagraphs(meta.dedication, AlignmentType.RIGHT, true));
  }
  if (meta.acknowledgements.trim() && meta.acknowledgementsPosition !== 'end') {
    blocks.push(titledHeading(FIXED_BOOKMARKS.acknowledgements, docLabel(context.lang, 'acknowledgements'), true));
    blocks.push(...plainParagraphs(meta.acknowledgements, AlignmentType.JUSTIFIED));
  }
  if (meta.includeToc) {
    const contents = docLabel(context.lang, 'contents');
    blocks.push(new Paragraph({ pageBreakBefore: true, style: STYLE.tocHeading, children: textRuns(contents) }));
    blocks.push(new ContentsBlock(safeText(contents), CONTENTS_SWITCHES, built.page.textWidth));
  }
  return blocks;
}

/* ---------- Sections ---------- */

function sectionOptions(built: Built, running: string, children: FileChild[]): ISectionOptions {
  const { context, page } = built;
  const { layout, meta } = context.project;
  const line = (left: string, center: string, right: string) => headerFooterLine({ left, center, right }, meta, running, page.textWidth);
  const header = line(layout.headerLeft, layout.headerCenter, layout.headerRight);
  const footer = line(layout.footerLeft, layout.footerCenter, layout.footerRight);
  const first = layout.hideOnChapterStart;
  return {
    properties: pageProperties(page, first),
    headers: {
      default: new Header({ children: [header] }),
      ...(first ? { first: new Header({ children: [new Paragraph({})] }) } : {}),
      ...(layout.mirrored ? { even: new Header({ children: [line(layout.headerRight, layout.headerCenter, layout.headerLeft)] }) } : {}),
    },
    footers: {
      default: new Footer({ children: [footer] }),
      ...(first ? { first: new Footer({ children: [line(layout.footerLeft, layout.footerCenter, layout.footerRight)] }) } : {}),
      ...(layout.mirrored ? { even: new Footer({ children: [line(layout.footerRight, layout.footerCenter, layout.footerLeft)] }) } : {}),
    },
    children,
  };
}

function pageProperties(page: PageGeometry, titlePage: boolean): ISectionOptions['properties'] {
  return {
    page: {
      size: { width: page.width, height: page.height },
      margin: { top: page.top, bottom: page.bottom, left: page.left, right: page.right, header: page.header, footer: page.footer },
    },
    ...(titlePage ? { titlePage } : {}),
  };
}

function chapterSections(built: Built): ISectionOptions[] {
  const { context, writer } = built;
  return context.project.chapters.map((chapter) => {
    const number = context.outline.chapterNumber[chapter.id] ?? '';
    const title = typeof chapter.title === 'string' ? chapter.title : '';
    const running = number ? `${number}. ${title}` : title;
    const children: FileChild[] = [];
    if (number) children.push(new Paragraph({ style: STYLE.chapterKicker, children: textRuns(chapterLabel(context.lang, number)) }));
    children.push(new Paragraph({ heading: HeadingLevel.HEADING_1, children: writer.bookmark(chapter.id, textRuns(running)) }));
    children.push(...writer.chapterBlocks(chapter.content));
    return sectionOptions(built, running, children);
  });
}

const NO_BORDER = { style: BorderStyle.NONE, size: 0, color: 'FFFFFF' };
const NO_BORDERS = { top: NO_BORDER, bottom: NO_BORDER, left: NO_BORDER, right: NO_BORDER };
const QR_COLUMNS = 3;
const QR_PIXELS = 104;

function qrCell(built: Built, index: number): TableCell {
  const { context } = built;
  const code = context.qr.list[index];
  const children: Paragraph[] = [];
  if (code) {
    const png = built.prepared.qr.get(code.url);
    const fontSize = context.project.meta.fontSize;
    children.push(new Paragraph({
      alignment: AlignmentType.CENTER, spacing: { before: 160, ...PICTURE_LINE },
      children: png ? [new ImageRun({ type: 'png', data: png, transformation: { width: QR_PIXELS, height: QR_PIXELS }, altText: { name: `QR ${code.n}`, title: `QR ${code.n}`, description: safeText(code.url) } })] : [],
    }));
    children.push(new Paragraph({ alignment: AlignmentType.CENTER, spacing: { after: 0 }, children: [new TextRun({ text: `QR ${code.n}`, bold: true, smallCaps: true })] }));
    if (code.label) {
      children.push(new Paragraph({ alignment: AlignmentType.CENTER, spacing: { after: 0, line: 260 }, children: textRuns(code.label, { italics: true, size: Math.round(fontSize * 1.6) }) }));
    }
    children.push(new Paragraph({ alignment: AlignmentType.CENTER, spacing: { after: 200, line: 240 }, children: textRuns(shortUrl(code.url, 60), { size: Math.round(fontSize * 1.4), color: '6B7280' }) }));
  } else {
    children.push(new Paragraph({}));
  }
  return new TableCell({ width: { size: 33, type: WidthType.PERCENTAGE }, verticalAlign: VerticalAlignTable.TOP, borders: NO_BORDERS, children });
}

function qrTable(built: Built): Table {
  const rows: TableRow[] = [];
  for (let at = 0; at < built.context.qr.list.length; at += QR_COLUMNS) {
    rows.push(new TableRow({ cantSplit: true, children: Array.from({ length: QR_COLUMNS }, (_, i) => qrCell(built, at + i)) }));
  }
  return new Table({
    width: { size: 100, type: WidthType.PERCENTAGE }, layout: TableLayoutType.FIXED,
    borders: { ...NO_BORDERS, insideHorizontal: NO_BORDER, insideVertical: NO_BORDER }, rows,
  });
}

function closingSections(built: Built): ISectionOptions[] {
  const { context, names } = built;
  const { project, lang } = context;
  const { meta } = project;
  const sections: ISectionOptions[] = [];
  const bibliography = buildBibliography(project, context.notes);
  if (bibliography.length > 0) {
    const title = meta.bibliographyTitle.trim() || docLabel(lang, 'bibliography');
    sections.push(sectionOptions(built, title, [
      titledHeading(FIXED_BOOKMARKS.bibliography, title),
      ...bibliography.map((entry) => {
        const name = names.nameOf({ kind: 'source', id: entry.source.id });
        const runs = citationRuns(entry.text);
        return new Paragraph({
          alignment: AlignmentType.LEFT, indent: { left: 454, hanging: 454 }, spacing: { after: 100, line: 276 },
          children: name === null ? runs : [new Bookmark({ id: name, children: runs })],
        });
      }),
    ]));
  }
  if (context.qr.mode !== 'off' && context.qr.list.length > 0) {
    const links = docLabel(lang, 'links');
    sections.push(sectionOptions(built, links, [
      titledHeading(FIXED_BOOKMARKS.links, links),
      new Paragraph({ children: textRuns(docLabel(lang, 'linksIntro'), { italics: true }) }),
      qrTable(built),
    ]));
  }
  if (meta.acknowledgements.trim() && meta.acknowledgementsPosition === 'end') {
    const title = docLabel(lang, 'acknowledgements');
    sections.push(sectionOptions(built, title, [
      titledHeading(FIXED_BOOKMARKS.acknowledgements, title),
      ...plainParagraphs(meta.acknowledgements, AlignmentType.JUSTIFIED),
    ]));
  }
  return sections;
}

/* ---------- The document ---------- */

/** The whole thesis as the library's document, never changing the project. */
export function buildDocxDocument(project: Project, prepared: PreparedDocx, options: DocxBuildOptions = {}): Document {
  const context = renderContext(project, 'print');
  const { meta, layout } = project;
  const page = pageGeometry(layout);
  const sourceIds = buildBibliography(project, context.notes).map((entry) => entry.source.id);
  const names = bookmarkNames(bookmarkKeys(project, sourceIds));
  const writer = new DocxContentWriter(context, prepared, names, page);
  const built: Built = { context, page, names, writer, prepared };

  const front: ISectionOptions = {
    properties: pageProperties(page, false),
    headers: { default: new Header({ children: [new Paragraph({})] }) },
    footers: { default: new Footer({ children: [new Paragraph({})] }) },
    children: frontMatter(built),
  };
  const sections = [front, ...chapterSections(built), ...closingSections(built)];

  const paper = exportPaper(layout);
  const textColor = paper?.dark ? hex6(paper.text) : undefined;
  const creator = creatorOf(project);
  const description = [meta.thesisType, meta.university, meta.academicYear].map((part) => part.trim()).filter(Boolean).join(' · ');
  const document = new Document({
    creator,
    lastModifiedBy: creator,
    title: safeText(meta.title),
    description: safeText(description),
    evenAndOddHeaderAndFooters: layout.mirrored,
    ...(paper ? { background: { color: hex6(paper.bg) } } : {}),
    features: { updateFields: true },
    // Stated rather than left to each reader: the tab stops every half inch, no automatic
    // hyphenation, and the layout of current Word.
    defaultTabStop: DEFAULT_TAB_STOP,
    hyphenation: { autoHyphenation: false },
    compatibility: { version: COMPATIBILITY_MODE },
    styles: documentStyles({ font: fontById(meta.font).docx, fontSize: meta.fontSize, lineHeight: meta.lineHeight, textColor, rtl: isRtlLanguage(context.lang) }),
    numbering: documentNumbering(orderedListStarts(project)),
    footnotes: writer.footnotes,
    sections,
  });
  const restart = meta.notesRestart === 'chapter';
  setDocumentFacts(document, {
    mirrored: layout.mirrored,
    notesRestart: sections.map((_, i) => restart && i > 0),
    ...(options.pageNumbers === undefined ? {} : { pageNumbers: options.pageNumbers }),
  });
  return document;
}
