// The Word mapping of the shared walk: what each node kind of a chapter becomes. One writer per
// document keeps what the walk passes from block to block: the list and quote around a
// paragraph, the footnotes written so far, the numbering instances and whether the block before
// was an attached page.
import {
  AlignmentType, Bookmark, BorderStyle, ExternalHyperlink, FootnoteReferenceRun, HeadingLevel, ImageRun,
  InternalHyperlink, PageBreak, Paragraph, Table, TextRun, type FileChild, type IParagraphOptions, type ParagraphChild,
} from 'docx';
import type { DocNode } from '../../document/project';
import { docLabel } from '../../document/labels';
import { isSafeLinkUrl } from '../../document/safeUrl';
import type { TextRun as CitationRun } from '../runs';
import { figureHtmlData, pdfPageHtmlData, httpUrlOrNull, type RenderContext } from '../html';
import { walkWith, type NodeMapping, type Walk } from '../walk';
import type { BookmarkNames } from './bookmarks';
import { PIXELS_PER_CM, type PageGeometry } from './geometry';
import { BULLETS, SIGN_FONT, STYLE, numbersReference } from './styles';
import { safeText, textRuns } from './text';
import { betweenWith } from '../inlineGaps';

/** A prepared picture: its bytes, type and natural size in pixels. */
export interface PreparedImage {
  data: Uint8Array;
  type: 'png' | 'jpg' | 'gif' | 'bmp';
  width: number;
  height: number;
}

/** What only the page can make: the pictures by source and the QR codes by address. */
export interface PreparedDocx {
  images: Map<string, PreparedImage>;
  qr: Map<string, Uint8Array>;
}

/** A walk's output: runs and links of a paragraph, or whole blocks. */
type Piece = ParagraphChild | FileChild;
type Pieces = Piece[];

const isBlock = (piece: Piece): piece is FileChild => piece instanceof Paragraph || piece instanceof Table;

const ALIGNMENTS: Readonly<Record<string, (typeof AlignmentType)[keyof typeof AlignmentType]>> = {
  left: AlignmentType.LEFT, center: AlignmentType.CENTER, right: AlignmentType.RIGHT, justify: AlignmentType.JUSTIFIED,
};

const QR_MARK_COLOR = '6B7280';
/** The play sign before a video's address: one the sign font has, as few thesis fonts have one. */
const VIDEO_SIGN = '►';
const NOTICE_COLOR = '555555';
const BROKEN_COLOR = 'B91C1C';
const MAX_LIST_LEVEL = 8;
// The attached page keeps this much of the text height free for its notice.
const NOTICE_ROOM_CM = 1.4;
// A paragraph holding a picture has single lines: a multiple inherited from the text would leave
// each reader to make the picture's line taller by a rule of its own (LibreOffice adds that
// multiple of a line of text, our page estimator nothing).
export const PICTURE_LINE = { line: 240, lineRule: 'auto' } as const;

const textAttr = (node: DocNode, name: string): string => {
  const value = node.attrs?.[name];
  return typeof value === 'string' ? value : '';
};

/** A link target the document may carry, in its encoded form; null for any other address. */
export function linkTarget(href: unknown): string | null {
  if (typeof href !== 'string' || !isSafeLinkUrl(href)) return null;
  try {
    return new URL(href.trim()).href;
  } catch {
    return null;
  }
}

/** A figure's share of the text width: missing, not finite or not positive counts as the whole. */
export function figureShare(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? Math.min(100, value) / 100 : 1;
}

interface ListItemState {
  numbering: { reference: string; level: number; instance: number };
  numbered: boolean;
}

export function citationRuns(runs: readonly CitationRun[]): TextRun[] {
  return runs.flatMap((run) => textRuns(run.t, run.i ? { italics: true } : {}));
}

export class DocxContentWriter {
  /** Footnotes written so far, by their number in the document. */
  readonly footnotes: Record<string, { children: Paragraph[] }> = {};
  private footnoteCount = 0;
  private orderedLists = 0;
  private readonly items: ListItemState[] = [];
  private quoteDepth = 0;
  private afterAttachedPage = false;
  private readonly walk: Walk<Pieces>;

  constructor(
    private readonly context: RenderContext,
    private readonly prepared: PreparedDocx,
    private readonly bookmarks: BookmarkNames,
    private readonly page: PageGeometry,
  ) {
    this.walk = walkWith(this.mapping());
  }

  /** The blocks of one chapter; a page break after a closing attached page stays inside the chapter. */
  chapterBlocks(content: DocNode | undefined): FileChild[] {
    this.afterAttachedPage = false;
    this.context.qr.shownInChapter.clear();
    if (!content || !Array.isArray(content.content)) return [];
    return this.walk.list(content.content).filter(isBlock);
  }

  bookmark(id: string, children: ParagraphChild[]): ParagraphChild[] {
    const name = this.bookmarks.nameOf({ kind: 'block', id });
    return name === null ? children : [new Bookmark({ id: name, children })];
  }

  /* ---------- Blocks ---------- */

  private startBlock(): Pieces {
    if (!this.afterAttachedPage) return [];
    this.afterAttachedPage = false;
    return [new Paragraph({ children: [new PageBreak()] })];
  }

  private paragraph(node: DocNode, walk: Walk<Pieces>): Pieces {
    const before = this.startBlock();
    const pieces = walk.children(node);
    const item = this.items[this.items.length - 1];
    const options: IParagraphOptions = {
      alignment: ALIGNMENTS[textAttr(node, 'textAlign')] ?? AlignmentType.JUSTIFIED,
      ...(this.quoteDepth > 0 ? { style: STYLE.quote } : {}),
    };
    let listOptions: IParagraphOptions = {};
    if (item && !item.numbered) {
      item.numbered = true;
      listOptions = { numbering: { ...item.numbering, custom: true } };
    } else if (item) {
      listOptions = { style: this.quoteDepth > 0 ? STYLE.quote : STYLE.listContinue };
    }
    return [...before, ...this.paragraphs(pieces, { ...options, ...listOptions })];
  }

  /** Inline pieces in one paragraph; blocks met among them (a figure in a list item) stand after it. */
  private paragraphs(pieces: Pieces, options: IParagraphOptions): FileChild[] {
    const inline = pieces.filter((piece): piece is ParagraphChild => !isBlock(piece));
    return [new Paragraph({ ...options, children: inline }), ...pieces.filter(isBlock)];
  }

  private heading(node: DocNode, walk: Walk<Pieces>): Pieces {
    const before = this.startBlock();
    const id = textAttr(node, 'id');
    const number = id ? this.context.outline.targets[id]?.number ?? '' : '';
    const inline = walk.children(node).filter((piece): piece is ParagraphChild => !isBlock(piece));
    const content = [...(number ? textRuns(`${number}  `) : []), ...inline];
    return [...before, new Paragraph({
      heading: node.attrs?.level === 3 ? HeadingLevel.HEADING_3 : HeadingLevel.HEADING_2,
      children: id ? this.bookmark(id, content) : content,
    })];
  }

  private list(node: DocNode, walk: Walk<Pieces>, ordered: boolean): Pieces {
    const before = this.startBlock();
    const parent = this.items[this.items.length - 1];
    const level = parent ? Math.min(MAX_LIST_LEVEL, parent.numbering.level + 1) : 0;
    const start = node.attrs?.start;
    const numbering = ordered
      ? { reference: numbersReference(listStart(start)), level, instance: ++this.orderedLists }
      : { reference: BULLETS, level, instance: 0 };
    const blocks: Pieces = [...before];
    for (const child of node.content ?? []) {
      if (child.type !== 'listItem') {
        blocks.push(...walk.node(child));
        continue;
      }
      this.items.push({ numbering, numbered: false });
      blocks.push(...walk.children(child));
      this.items.pop();
    }
    return blocks;
  }

  private blockquote(node: DocNode, walk: Walk<Pieces>): Pieces {
    const before = this.startBlock();
    this.quoteDepth++;
    try {
      return [...before, ...walk.children(node)];
    } finally {
      this.quoteDepth--;
    }
  }

  private horizontalRule(): Pieces {
    return [...this.startBlock(), new Paragraph({
      border: { bottom: { style: BorderStyle.SINGLE, size: 4, color: '999999', space: 4 } },
      indent: { left: 1701, right: 1701 },
    })];
  }

  private figure(node: DocNode): Pieces {
    const blocks = this.startBlock();
    const data = figureHtmlData(node, this.context);
    const image = data.src ? this.prepared.images.get(data.src) : undefined;
    if (image) {
      const fullWidth = this.page.textWidthCm * PIXELS_PER_CM * figureShare(node.attrs?.width);
      const width = Math.max(1, Math.round(Math.min(fullWidth, image.width)));
      const height = Math.max(1, Math.round((width * image.height) / image.width));
      blocks.push(new Paragraph({
        alignment: AlignmentType.CENTER, keepNext: true, spacing: { before: 240, ...PICTURE_LINE },
        children: [new ImageRun({
          type: image.type, data: image.data, transformation: { width, height },
          altText: { title: safeText(data.caption), description: safeText(data.caption), name: safeText(data.label) },
        })],
      }));
    }
    const caption: ParagraphChild[] = [];
    if (data.label) caption.push(...textRuns(data.label, { bold: true }));
    if (data.caption) caption.push(...textRuns(data.label ? ` — ${data.caption}` : data.caption));
    if (data.credit) caption.push(...textRuns(` (${data.credit})`, { color: NOTICE_COLOR }));
    const id = textAttr(node, 'id');
    blocks.push(new Paragraph({ style: STYLE.caption, children: id ? this.bookmark(id, caption) : caption }));
    return blocks;
  }

  private attachedPage(node: DocNode): Pieces {
    const data = pdfPageHtmlData(node, this.context);
    const image = data.src ? this.prepared.images.get(data.src) : undefined;
    const blocks: Pieces = [];
    if (image) {
      const widthPx = this.page.textWidthCm * PIXELS_PER_CM;
      const heightPx = Math.max(1, this.page.textHeightCm - NOTICE_ROOM_CM) * PIXELS_PER_CM;
      const scale = Math.min(widthPx / image.width, heightPx / image.height);
      blocks.push(new Paragraph({
        alignment: AlignmentType.CENTER, pageBreakBefore: true, keepNext: true, spacing: PICTURE_LINE,
        children: [new ImageRun({
          type: image.type, data: image.data,
          transformation: { width: Math.max(1, Math.round(image.width * scale)), height: Math.max(1, Math.round(image.height * scale)) },
          altText: { title: safeText(data.alt), description: safeText(data.notice), name: safeText(data.alt) },
        })],
      }));
    }
    // The attached page starts its own page even when its picture is missing.
    this.afterAttachedPage = false;
    blocks.push(new Paragraph({
      alignment: AlignmentType.CENTER, spacing: { before: 120 }, pageBreakBefore: !image,
      children: textRuns(data.notice, { italics: true, size: 16, color: NOTICE_COLOR }),
    }));
    this.afterAttachedPage = true;
    return blocks;
  }

  private video(node: DocNode): Pieces {
    const src = textAttr(node, 'src');
    const target = linkTarget(src);
    const shown = textRuns(src.trim(), target ? { style: 'Hyperlink' } : {});
    return [...this.startBlock(), new Paragraph({
      children: [
        new TextRun({ text: VIDEO_SIGN, font: SIGN_FONT, italics: true }),
        ...textRuns(` ${docLabel(this.context.lang, 'video')}: `, { italics: true }),
        ...(target ? [new ExternalHyperlink({ link: target, children: shown })] : shown),
        ...this.qrMark(src),
      ],
    })];
  }

  /* ---------- Inline content ---------- */

  private text(node: DocNode): Pieces {
    const marks = new Set((node.marks ?? []).map((mark) => mark.type));
    const href = node.marks?.find((mark) => mark.type === 'link')?.attrs?.href;
    const target = linkTarget(href);
    const runs = textRuns(node.text ?? '', {
      ...(marks.has('bold') ? { bold: true } : {}),
      ...(marks.has('italic') ? { italics: true } : {}),
      ...(marks.has('strike') ? { strike: true } : {}),
      ...(marks.has('underline') ? { underline: { type: 'single' } } : {}),
      ...(target ? { style: 'Hyperlink' } : {}),
    });
    return target ? [new ExternalHyperlink({ link: target, children: runs })] : runs;
  }

  private note(node: DocNode): Pieces {
    const id = textAttr(node, 'id');
    const note = this.context.noteById.get(id);
    if (note) {
      const number = ++this.footnoteCount;
      this.footnotes[number] = { children: [new Paragraph({ style: 'FootnoteText', children: citationRuns(note.text) })] };
      return [new FootnoteReferenceRun(number)];
    }
    const citation = node.type === 'cite' ? this.context.notes.inline.get(id) : undefined;
    return citation ? citationRuns(citation) : [];
  }

  private xref(node: DocNode): Pieces {
    const target = this.context.outline.targets[textAttr(node, 'target')];
    const anchor = target ? this.bookmarks.nameOf({ kind: 'block', id: target.id }) : null;
    if (!target || anchor === null) {
      return textRuns(`[${docLabel(this.context.lang, 'brokenRef')}]`, { color: BROKEN_COLOR });
    }
    return [new InternalHyperlink({ anchor, children: textRuns(target.label, { style: 'Hyperlink' }) })];
  }

  private qrMark(href: string): Pieces {
    const { qr } = this.context;
    const address = qr.mode === 'off' ? null : httpUrlOrNull(href);
    const code = address === null ? undefined : qr.byUrl.get(address);
    return code ? [new TextRun({ text: ` QR ${code.n}`, superScript: true, color: QR_MARK_COLOR })] : [];
  }

  private mapping(): NodeMapping<Pieces> {
    const anchor = (node: DocNode): Pieces => {
      const id = textAttr(node, 'id');
      return id ? this.bookmark(id, []) : [];
    };
    return {
      text: (node) => this.text(node),
      hardBreak: () => [new TextRun({ break: 1 })],
      paragraph: (node, walk) => this.paragraph(node, walk),
      heading: (node, walk) => this.heading(node, walk),
      bulletList: (node, walk) => this.list(node, walk, false),
      orderedList: (node, walk) => this.list(node, walk, true),
      listItem: (node, walk) => walk.children(node),
      blockquote: (node, walk) => this.blockquote(node, walk),
      horizontalRule: () => this.horizontalRule(),
      anchor,
      xref: (node) => this.xref(node),
      cite: (node) => this.note(node),
      footnote: (node) => this.note(node),
      figure: (node) => this.figure(node),
      pdfPage: (node) => this.attachedPage(node),
      youtube: (node) => this.video(node),
      other: (node, walk) => walk.children(node),
      linkEnd: (href) => this.qrMark(href),
      between: betweenWith<Pieces>(this.context, { noteComma: () => [new TextRun({ text: ',', superScript: true })], space: () => [new TextRun(' ')] }, () => []),
      chapter: (chapter, walk) => walk.children(chapter.content),
      join: (parts) => parts.flat(),
    };
  }
}

/** Where an ordered list starts: its own whole, non-negative start, else 1. */
export function listStart(value: unknown): number {
  return typeof value === 'number' && Number.isInteger(value) && value >= 0 ? value : 1;
}
