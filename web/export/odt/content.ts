// The body of the OpenDocument text: the shared walk mapped to ODF elements, one small function
// per node kind, with the front matter and the bibliography around the chapters.
import type { Chapter, DocMark, DocNode, Project } from '../../document/project';
import { chapterLabel, docLabel } from '../../document/labels';
import { isPackageLinkUrl, isSafeWebUrl } from '../../document/safeUrl';
import { translate } from '../../i18n';
import { buildBibliography } from '../notes';
import type { TextRun } from '../runs';
import { mapChapters, type NodeMapping, type Walk } from '../walk';
import { escapeXml, xmlSafeText } from '../xmlText';
import { figureHtmlData, pdfPageHtmlData, type RenderContext } from '../html';
import { mediaSubtype, type PictureFile } from '../pictureFiles';

export interface PackagePicture {
  path: string;
  mime: string;
  bytes: Uint8Array;
}
import { betweenWith } from '../inlineGaps';

/** The width of the text block, which a figure at 100 % fills. */
const TEXT_WIDTH_CM = 16.5;

const attrText = (node: DocNode, name: string): string => {
  const value = node.attrs?.[name];
  return typeof value === 'string' ? value : '';
};

// ODF collapses runs of white space as HTML does: a run of spaces keeps its first space and
// counts the others; a run at the start of a text keeps all of them.
function spaced(text: string): string {
  return text.replace(/ {2,}|^ /g, (run, at: number) => {
    const counted = at === 0 ? run.length : run.length - 1;
    const count = counted > 1 ? ` text:c="${counted}"` : '';
    return `${at === 0 ? '' : ' '}<text:s${count}/>`;
  });
}

/** Thesis text as ODF text: escaped, with its spaces, tabs and line breaks as elements. */
export function odfText(value: string): string {
  return xmlSafeText(value, '\n')
    .split('\n')
    .map((line) => line.split('\t').map((part) => spaced(escapeXml(part))).join('<text:tab/>'))
    .join('<text:line-break/>');
}

const span = (style: string, inner: string) => (inner ? `<text:span text:style-name="${style}">${inner}</text:span>` : '');
const paragraph = (style: string, inner = '') => `<text:p text:style-name="${style}">${inner}</text:p>`;
const heading = (level: number, style: string, inner: string) =>
  `<text:h text:style-name="${style}" text:outline-level="${level}">${inner}</text:h>`;
const link = (href: string, inner: string) => `<text:a xlink:type="simple" xlink:href="${escapeXml(href.trim())}">${inner}</text:a>`;
export const PAGE_BREAK = paragraph('PageBreak');

export function runsXml(runs: readonly TextRun[]): string {
  return runs.map((run) => (run.i ? span('T_i', odfText(run.t)) : odfText(run.t))).join('');
}

// Bold outermost, then italic, underline and strike, whatever order the marks are stored in.
const MARK_SPANS: readonly (readonly [string, string])[] = [['strike', 'T_s'], ['underline', 'T_u'], ['italic', 'T_i'], ['bold', 'T_b']];

function markedText(node: DocNode): string {
  const marks = node.marks ?? [];
  const has = (type: string) => marks.some((mark: DocMark) => mark.type === type);
  let xml = odfText(node.text ?? '');
  for (const [type, style] of MARK_SPANS) if (has(type)) xml = span(style, xml);
  const href = marks.find((mark) => mark.type === 'link')?.attrs?.href;
  return typeof href === 'string' && isPackageLinkUrl(href) ? link(href, xml) : xml;
}

const ALIGN_STYLES: Record<string, string> = { center: 'P_center', right: 'P_right', justify: 'P_justify' };

function paragraphStyle(node: DocNode): string {
  const align = attrText(node, 'textAlign');
  return Object.hasOwn(ALIGN_STYLES, align) ? ALIGN_STYLES[align] : 'Standard';
}

/** The package's pictures as the body refers to them, one file per occurrence. */
export class PictureFiles {
  readonly files: PackagePicture[] = [];

  constructor(private readonly pictures: ReadonlyMap<string, PictureFile>) {}

  /** A centred paragraph holding the picture at `share` of the text width; empty when the picture stays out. */
  frame(src: string, share: number): string {
    const picture = this.pictures.get(src);
    if (!picture) return paragraph('P_center');
    const name = `img-${this.files.length + 1}`;
    const path = `Pictures/${name}.${mediaSubtype(picture.mime)}`;
    this.files.push({ path, mime: picture.mime, bytes: picture.bytes });
    const width = TEXT_WIDTH_CM * Math.min(1, Math.max(0.1, share));
    const height = (width * picture.height) / picture.width;
    return paragraph('P_center',
      `<draw:frame draw:name="${name}" text:anchor-type="as-char" svg:width="${width.toFixed(2)}cm" svg:height="${height.toFixed(2)}cm" draw:z-index="0">` +
      `<draw:image xlink:href="${escapeXml(path)}" xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad" draw:mime-type="${escapeXml(picture.mime)}"/>` +
      '</draw:frame>');
  }
}

const caption = (text: string) => (text ? paragraph('Caption', odfText(text)) : '');

function figureXml(node: DocNode, context: RenderContext, pictures: PictureFiles): string {
  const data = figureHtmlData(node, context);
  const title = [data.label, data.caption].filter(Boolean).join(' — ');
  const credit = data.credit ? ` (${data.credit})` : '';
  return pictures.frame(data.src, data.width / 100) + caption(title + credit);
}

function pdfPageXml(node: DocNode, context: RenderContext, pictures: PictureFiles): string {
  const data = pdfPageHtmlData(node, context);
  return pictures.frame(data.src, 1) + caption(data.notice);
}

function noteXml(node: DocNode, context: RenderContext): string {
  const id = attrText(node, 'id');
  const note = context.noteById.get(id);
  if (note) {
    return `<text:note text:id="ftn${escapeXml(id)}" text:note-class="footnote"><text:note-citation>${note.number}</text:note-citation>` +
      `<text:note-body>${paragraph('Footnote', runsXml(note.text))}</text:note-body></text:note>`;
  }
  const citation = node.type === 'cite' ? context.notes.inline.get(id) : undefined;
  return citation ? runsXml(citation) : '';
}

function xrefXml(node: DocNode, context: RenderContext): string {
  const target = context.outline.targets[attrText(node, 'target')];
  return odfText(target ? target.label : `[${docLabel(context.lang, 'brokenRef')}]`);
}

function youtubeXml(node: DocNode, context: RenderContext): string {
  const src = attrText(node, 'src');
  const address = isSafeWebUrl(src) ? link(src, odfText(src.trim())) : odfText(src);
  return paragraph('Standard', `▶ ${odfText(docLabel(context.lang, 'video'))}: ${address}`);
}

function headingXml(node: DocNode, walk: Walk<string>, context: RenderContext): string {
  const level = node.attrs?.level === 3 ? 3 : 2;
  const number = context.outline.targets[attrText(node, 'id')]?.number ?? '';
  return heading(level, `Heading_${level}`, (number ? `${odfText(number)} ` : '') + walk.children(node));
}

function listXml(style: string) {
  return (node: DocNode, walk: Walk<string>) => `<text:list text:style-name="${style}">${walk.children(node)}</text:list>`;
}

// A quotation's children each become one quotation paragraph holding their inline content.
const quoteXml = (node: DocNode, walk: Walk<string>) =>
  (node.content ?? []).map((child) => paragraph('Quote', walk.children(child))).join('');

function odtMapping(context: RenderContext, pictures: PictureFiles): NodeMapping<string> {
  let first = true;
  return {
    text: markedText,
    hardBreak: () => '<text:line-break/>',
    paragraph: (node, walk) => paragraph(paragraphStyle(node), walk.children(node)),
    heading: (node, walk) => headingXml(node, walk, context),
    bulletList: listXml('L_bullet'),
    orderedList: listXml('L_number'),
    listItem: (node, walk) => `<text:list-item>${walk.children(node)}</text:list-item>`,
    blockquote: quoteXml,
    horizontalRule: () => paragraph('HR'),
    anchor: () => '',
    xref: (node) => xrefXml(node, context),
    cite: (node) => noteXml(node, context),
    footnote: (node) => noteXml(node, context),
    figure: (node) => figureXml(node, context, pictures),
    pdfPage: (node) => pdfPageXml(node, context, pictures),
    youtube: (node) => youtubeXml(node, context),
    other: (node, walk) => walk.children(node),
    linkEnd: () => '',
    between: betweenWith(context, { noteComma: () => span('T_sup', ','), space: () => ' ' }, () => ''),
    chapter: (chapter: Chapter, walk) => {
      const number = context.outline.chapterNumber[chapter.id] ?? '';
      const opening = first ? '' : PAGE_BREAK;
      first = false;
      const kicker = number ? paragraph('ChapterKicker', odfText(chapterLabel(context.lang, number))) : '';
      const title = typeof chapter.title === 'string' ? chapter.title : '';
      return opening + kicker + heading(1, 'Heading_1', odfText(title)) + walk.children(chapter.content);
    },
    join: (parts) => parts.join(''),
  };
}

const blankSeparated = (text: string) =>
  text.replace(/\r\n?/g, '\n').split(/\n\s*\n/).map((part) => part.trim()).filter(Boolean);

function titlePage(project: Project, lang: string): string {
  const { meta } = project;
  const centred = (text: string) => paragraph('P_center', odfText(text));
  const when = (value: string, text: string) => (value.trim() ? centred(text) : '');
  const label = (key: Parameters<typeof docLabel>[1]) => docLabel(lang, key);
  const student = meta.studentId.trim() ? ` — ${label('studentId')} ${meta.studentId}` : '';
  return [
    paragraph('P_center'),
    when(meta.university, meta.university),
    when(meta.department, meta.department),
    when(meta.degree, `${label('degreeIn')} ${meta.degree}`),
    paragraph('P_center'),
    when(meta.thesisType, meta.thesisType),
    paragraph('Title', odfText(meta.title.trim() ? meta.title : translate('Tesi'))),
    meta.subtitle.trim() ? paragraph('Subtitle', odfText(meta.subtitle)) : '',
    paragraph('P_center'),
    when(meta.supervisor, `${label('supervisor')} ${meta.supervisor}`),
    when(meta.coSupervisor, `${label('coSupervisor')} ${meta.coSupervisor}`),
    when(meta.author, `${label('candidate')} ${meta.author}${student}`),
    when(meta.academicYear, `${label('academicYear')} ${meta.academicYear}`),
    PAGE_BREAK,
  ].join('');
}

// At the start they end their page; at the end they open one, so no empty page closes the text.
function acknowledgements(project: Project, lang: string, atEnd: boolean): string {
  const parts = blankSeparated(project.meta.acknowledgements);
  const section = heading(1, 'Heading_1', odfText(docLabel(lang, 'acknowledgements'))) +
    parts.map((part) => paragraph('Standard', odfText(part))).join('');
  return atEnd ? PAGE_BREAK + section : section + PAGE_BREAK;
}

/** The paragraphs of the office text body, and the pictures they refer to. */
export function odtBody(context: RenderContext, pictureFiles: ReadonlyMap<string, PictureFile>): { xml: string; pictures: PackagePicture[] } {
  const { project, lang } = context;
  const { meta } = project;
  const pictures = new PictureFiles(pictureFiles);
  const hasAck = meta.acknowledgements.trim() !== '';
  const ackAtEnd = meta.acknowledgementsPosition === 'end';
  const parts = [titlePage(project, lang)];
  const dedication = blankSeparated(meta.dedication);
  if (dedication.length > 0) parts.push(dedication.map((part) => paragraph('P_right', odfText(part))).join('') + PAGE_BREAK);
  if (hasAck && !ackAtEnd) parts.push(acknowledgements(project, lang, false));
  parts.push(...mapChapters(project.chapters, odtMapping(context, pictures)));
  const bibliography = buildBibliography(project, context.notes);
  if (bibliography.length > 0) {
    const title = meta.bibliographyTitle.trim() || docLabel(lang, 'bibliography');
    parts.push(PAGE_BREAK + heading(1, 'Heading_1', odfText(title)) +
      bibliography.map((entry) => paragraph('Biblio', runsXml(entry.text))).join(''));
  }
  if (hasAck && ackAtEnd) parts.push(acknowledgements(project, lang, true));
  return { xml: parts.join(''), pictures: pictures.files };
}
