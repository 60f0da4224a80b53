// Text lines of a PDF page rebuilt from the positioned text items of its text layer.
import type { PDFPageProxy } from 'pdfjs-dist';
import type { PdfDocument } from './pdf';

export interface PdfLine {
  text: string;
  /** Baseline distance from the top of the page. */
  y: number;
  x: number;
  size: number;
  page: number;
  endsHyphen: boolean;
}

export interface PageText {
  page: number;
  height: number;
  lines: PdfLine[];
}

/** A text item already placed in top-down page coordinates. */
export interface PlacedItem {
  text: string;
  x: number;
  y: number;
  width: number;
  size: number;
}

interface Part {
  x: number;
  text: string;
  width: number;
}

export function median(values: number[]): number {
  if (values.length === 0) return 0;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const WHITESPACE = /\s/;
const ENDS_HYPHEN = /\p{L}-$/u;

function wordGapThreshold(parts: Part[], size: number): { threshold: number; parts: Part[] } {
  const short = parts.filter((part) => part.text.length <= 1).length;
  if (parts.length < 5 || short <= parts.length * 0.6) return { threshold: size * 0.2, parts };
  // Letter-spaced line (each glyph its own item): words are told apart by wider gaps.
  const letters = parts.filter((part) => part.text.trim() !== '');
  const gaps: number[] = [];
  for (let i = 1; i < letters.length; i++) {
    const gap = letters[i].x - (letters[i - 1].x + letters[i - 1].width);
    if (gap > 0) gaps.push(gap);
  }
  return { threshold: Math.max(size * 0.2, 1.8 * median(gaps)), parts: letters };
}

function joinParts(parts: Part[], threshold: number): string {
  let text = '';
  let previous: Part | null = null;
  for (const part of parts) {
    if (previous) {
      const gap = part.x - (previous.x + previous.width);
      const spaced = WHITESPACE.test(previous.text.slice(-1)) || WHITESPACE.test(part.text.charAt(0));
      if (gap > threshold && !spaced) text += ' ';
    }
    text += part.text;
    previous = part;
  }
  return text.replace(/\s+/g, ' ').trim();
}

export function linesFromItems(items: PlacedItem[], page: number): PdfLine[] {
  const buckets = new Map<number, { parts: Part[]; size: number }>();
  for (const item of items) {
    if (item.text === '') continue;
    const key = Math.round(item.y / 2) * 2;
    const bucket = buckets.get(key) ?? { parts: [], size: 0 };
    bucket.parts.push({ x: item.x, text: item.text, width: item.width });
    bucket.size = Math.max(bucket.size, item.size || 10);
    buckets.set(key, bucket);
  }
  const lines: PdfLine[] = [];
  for (const [y, bucket] of [...buckets].sort((a, b) => a[0] - b[0])) {
    const sorted = bucket.parts.sort((a, b) => a.x - b.x);
    const { threshold, parts } = wordGapThreshold(sorted, bucket.size);
    const text = joinParts(parts, threshold);
    if (!text) continue;
    lines.push({ text, y, x: parts[0].x, size: bucket.size, page, endsHyphen: ENDS_HYPHEN.test(text) });
  }
  return lines;
}

type Matrix = [number, number, number, number, number, number];

function multiply(m: Matrix, n: Matrix): Matrix {
  return [
    m[0] * n[0] + m[2] * n[1],
    m[1] * n[0] + m[3] * n[1],
    m[0] * n[2] + m[2] * n[3],
    m[1] * n[2] + m[3] * n[3],
    m[0] * n[4] + m[2] * n[5] + m[4],
    m[1] * n[4] + m[3] * n[5] + m[5],
  ];
}

type TextContentItem = Awaited<ReturnType<PDFPageProxy['getTextContent']>>['items'][number];

/**
 * The page's text items, read from the library's stream with a reader: the library's own
 * getTextContent iterates the stream with for-await, which the desktop web view's streams
 * do not support.
 */
async function textItems(page: PDFPageProxy): Promise<TextContentItem[]> {
  const reader = page.streamTextContent().getReader();
  const items: TextContentItem[] = [];
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return items;
    items.push(...(value as { items: TextContentItem[] }).items);
  }
}

/** The lines of one page (1-based), top to bottom. */
export async function pageLines(pdf: PdfDocument, pageNumber: number): Promise<PageText> {
  const page = await pdf.getPage(pageNumber);
  try {
    // The viewport turns PDF space (bottom-up, maybe rotated) into top-down page space.
    const viewport = page.getViewport({ scale: 1 });
    const items: PlacedItem[] = [];
    for (const item of await textItems(page)) {
      if (!('str' in item)) continue;
      const [, , c, d, x, y] = multiply(viewport.transform as Matrix, item.transform as Matrix);
      items.push({ text: item.str, x, y, width: item.width, size: Math.hypot(c, d) });
    }
    return { page: pageNumber, height: viewport.height, lines: linesFromItems(items, pageNumber) };
  } finally {
    page.cleanup();
  }
}
