// Editable text rebuilt from a PDF's text layer: running titles and page numbers dropped,
// lines assembled into paragraphs and headings.
import type { DocNode } from '../../document/project';
import type { PdfDocument } from './pdf';
import { median, pageLines, type PageText, type PdfLine } from './pdfLines';

export interface PdfContent {
  content: DocNode[];
  chars: number;
}

const RUNNING_BAND = 0.1;
const PAGE_NUMBER_BAND = 0.12;
const PAGE_NUMBER = [
  /^\d{1,4}$/,
  /^[ivxlcdm]{1,6}$/i,
  /^[-–—]\s*\d+\s*[-–—]$/,
  /^\d+\s*\/\s*\d+$/,
];
const SENTENCE_END = /[.!?:»”"]$/;
const CLOSES_SENTENCE_OR_PAREN = /[.!?:»”")]$/;
const OPENS_SENTENCE = /^[\p{Lu}\d«“"]/u;
const HYPHENATED_END = /\p{L}-$/u;
const LOWER_START = /^\p{Ll}/u;
const NOT_A_HEADING_END = /[.;:,]$/;

function inBand(line: PdfLine, height: number, band: number): boolean {
  return line.y < height * band || line.y > height * (1 - band);
}

const runningKey = (text: string) => text.replace(/\d+/g, '#').toLowerCase();

/** Drops the lines that repeat in the top or bottom band of many pages, and bare page numbers. */
export function keptLines(pages: PageText[]): PdfLine[] {
  const pagesWithKey = new Map<string, number>();
  if (pages.length >= 3) {
    for (const page of pages) {
      const keys = new Set(
        page.lines.filter((line) => inBand(line, page.height, RUNNING_BAND)).map((line) => runningKey(line.text)),
      );
      for (const key of keys) pagesWithKey.set(key, (pagesWithKey.get(key) ?? 0) + 1);
    }
  }
  const repeatsOn = Math.max(2, pages.length / 2);
  const kept: PdfLine[] = [];
  for (const page of pages) {
    for (const line of page.lines) {
      const running =
        pages.length >= 3 &&
        inBand(line, page.height, RUNNING_BAND) &&
        (pagesWithKey.get(runningKey(line.text)) ?? 0) >= repeatsOn;
      const pageNumber =
        inBand(line, page.height, PAGE_NUMBER_BAND) && PAGE_NUMBER.some((pattern) => pattern.test(line.text));
      if (!running && !pageNumber) kept.push(line);
    }
  }
  return kept;
}

interface Block {
  lines: PdfLine[];
  size: number;
}

function startsBlock(line: PdfLine, previous: PdfLine | undefined, metrics: { u: number; f: number; p: number }): boolean {
  if (!previous) return true;
  const { u, f, p } = metrics;
  const samePage = line.page === previous.page;
  if (Math.abs(line.size - previous.size) > u * 0.15) return true;
  if (samePage && line.y - previous.y > f * 1.45) return true;
  if (line.x - p > u * 1.2 && SENTENCE_END.test(previous.text)) return true;
  if (samePage && previous.text.length < 45 && CLOSES_SENTENCE_OR_PAREN.test(previous.text)) return true;
  return !samePage && SENTENCE_END.test(previous.text) && OPENS_SENTENCE.test(line.text);
}

function joinLines(lines: PdfLine[]): string {
  let text = '';
  for (const line of lines) {
    if (!text) text = line.text;
    else if (HYPHENATED_END.test(text) && LOWER_START.test(line.text)) text = text.slice(0, -1) + line.text;
    else text += ' ' + line.text;
  }
  return text.trim();
}

function blockNode(text: string, size: number, u: number): DocNode {
  const heading = size >= u * 1.18 && text.length < 160 && !NOT_A_HEADING_END.test(text);
  const body = [{ type: 'text', text }];
  if (!heading) return { type: 'paragraph', content: body };
  return { type: 'heading', attrs: { level: size >= u * 1.45 ? 2 : 3 }, content: body };
}

/** Paragraph and heading nodes from the lines of consecutive pages. */
export function linesToContent(pages: PageText[]): PdfContent {
  const lines = keptLines(pages);
  const u = lines.length ? median(lines.map((line) => line.size)) : 10;
  const distances: number[] = [];
  for (let i = 1; i < lines.length; i++) {
    const distance = lines[i].y - lines[i - 1].y;
    if (lines[i].page === lines[i - 1].page && distance > 0) distances.push(distance);
  }
  const metrics = { u, f: distances.length ? median(distances) : u * 1.3, p: median(lines.map((line) => line.x)) };

  const blocks: Block[] = [];
  lines.forEach((line, i) => {
    if (startsBlock(line, lines[i - 1], metrics)) blocks.push({ lines: [], size: line.size });
    blocks[blocks.length - 1].lines.push(line);
  });
  const content: DocNode[] = [];
  for (const block of blocks) {
    const text = joinLines(block.lines);
    if (text) content.push(blockNode(text, block.size, u));
  }
  return { content, chars: lines.reduce((sum, line) => sum + line.text.length, 0) };
}

/** The text of pages first..last (1-based) as editor nodes; onPage gets the running page count. */
export async function pdfToContent(
  pdf: PdfDocument,
  first: number,
  last: number,
  onPage?: (count: number) => void,
): Promise<PdfContent> {
  const pages: PageText[] = [];
  for (let page = first; page <= last; page++) {
    pages.push(await pageLines(pdf, page));
    onPage?.(pages.length);
  }
  return linesToContent(pages);
}
