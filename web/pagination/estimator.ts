// The page estimate: lays a document out until two passes agree on where every bookmark, page
// field and note lands, and answers with the page numbers the field results are written from.
import type { Document } from 'docx';
import { readMathFonts, type MathFont } from './equations/mathFont';
import { layOutPass, type Place, type PassResult } from './layout';
import { createMeasurer, type FontRequest } from './metrics';
import { FONT_TABLES } from './metrics/fontTables';
import { averageCharacterWidth } from './metrics/tableMeasurer';
import type { MeasureWidth } from './metrics/widthFunctionMeasurer';
import type { PackageRecord } from './model/package';
import { partsFromPackage, type PartsRecord } from './model/parts';
import { readDocumentModel } from './model/readModel';
import { partsFromWriter } from './model/writerParts';
import { REASON_TEXTS } from './reasons';
import type { WriterNode } from './xmlTree';

export interface EstimatorOptions {
  measureWidth?: MeasureWidth;
  fonts?: { data: Uint8Array; name?: string }[];
  guess?: boolean;
}

export interface PageEstimate {
  bookmarks: Map<string, string>;
  sectionPageCounts?: (number | undefined)[];
  bookmarkPageNumbers?: Map<string, number>;
  relativePositions?: Map<string, string[]>;
  pageCount?: number;
  guesses?: { reason: string; page: number }[];
}

/** What the writer's serialisation hands the estimator with the body tree it has just built. */
export interface WriterContext {
  /** the writer's document object, whose other parts are serialised from it */
  file: object;
}

const isPackage = (document: PackageRecord | WriterNode): document is PackageRecord =>
  typeof document === 'object' && document.parts instanceof Map;

function partsOf(document: PackageRecord | WriterNode, context: WriterContext | undefined): PartsRecord {
  if (isPackage(document)) return partsFromPackage(document);
  if (!context) throw new Error("The writer's body needs the writer's context to be read");
  return partsFromWriter(document, context.file as Document);
}

const MAX_PASSES = 3;

const averageWidth = (request: FontRequest) => {
  const average = averageCharacterWidth(FONT_TABLES, request.font, !!request.bold, !!request.italic);
  return average === undefined ? undefined : (average * (request.size ?? 10)) / 1000;
};
const MATH_FAMILY = 'Cambria Math';

function samePlaces(a: Map<string, Place>, b: Map<string, Place>): boolean {
  if (a.size !== b.size) return false;
  for (const [key, place] of a) {
    const other = b.get(key);
    if (!other || other.page !== place.page || other.text !== place.text) return false;
  }
  return true;
}

const settled = (a: PassResult, b: PassResult) =>
  samePlaces(a.places, b.places) && a.pageCount === b.pageCount
  && a.sectionPageCounts.length === b.sectionPageCounts.length && a.sectionPageCounts.every((n, i) => n === b.sectionPageCounts[i]);

/** The first page whose places changed between two passes, at most the page count. */
function firstMovedPage(a: PassResult, b: PassResult): number {
  let page = Number.POSITIVE_INFINITY;
  for (const [key, place] of b.places) {
    const other = a.places.get(key);
    if (!other || other.page !== place.page || other.text !== place.text) page = Math.min(page, place.page);
  }
  for (const [key, place] of a.places) if (!b.places.has(key)) page = Math.min(page, place.page);
  return Math.max(1, Math.min(page, b.pageCount ?? b.pages.length));
}

function mathFontOf(fonts: { data: Uint8Array; name?: string }[], guardDamaged: boolean): MathFont | undefined {
  for (const font of fonts) {
    try {
      const found = readMathFonts(font.data, font.name).find((face) => face.family === MATH_FAMILY);
      if (found) return found;
    } catch (error) {
      if (!guardDamaged) throw error;
    }
  }
  return undefined;
}

/** Builds the estimator; font files that cannot be read throw their error here. */
export function createPageEstimator(options: EstimatorOptions = {}) {
  const guess = options.guess ?? false;
  const fonts = options.fonts ?? [];
  const measurer = createMeasurer(FONT_TABLES, { ...options, fonts });
  const givenMathFont = mathFontOf(fonts, false);

  /** The estimate of a package, or of the writer's body tree with the writer's context. */
  return function estimate(document: PackageRecord | WriterNode, context?: WriterContext): PageEstimate {
    const model = readDocumentModel(partsOf(document, context), { guess });
    const mathFont = givenMathFont ?? mathFontOf(model.fonts.map((f) => ({ data: f.data, name: f.name })), true);
    const earlier = new Map<string, Place>();
    // Of the pass before the last, only where things landed is kept: its pages hold every line of the document.
    let previous: PassResult | undefined;
    let last: PassResult | undefined;
    let answer: PassResult | undefined;
    for (let n = 0; n < MAX_PASSES && !answer; n++) {
      previous = last && { ...last, pages: [] };
      const pass = layOutPass(model, { measurer, guess, averageWidth, ...(mathFont ? { mathFont } : {}), ...(previous ? { previous } : {}), earlier });
      for (const [key, place] of pass.places) earlier.set(key, place);
      last = pass;
      if (previous && settled(previous, pass)) answer = pass;
    }
    if (!answer) {
      if (!guess || !previous || !last) return { bookmarks: new Map() };
      answer = last;
      const page = firstMovedPage(previous, answer);
      const text = REASON_TEXTS.pageNumbersMoveWhen;
      const record = answer.pages[page - 1];
      if (record && !record.guesses.includes(text)) record.guesses.push(text);
      answer.guesses = answer.pages.flatMap((p, i) => p.guesses.map((reason) => ({ reason, page: i + 1 })));
    }
    const estimate: PageEstimate = {
      bookmarks: answer.bookmarks,
      sectionPageCounts: answer.sectionPageCounts,
      bookmarkPageNumbers: answer.bookmarkNumbers,
      relativePositions: answer.relativePositions,
    };
    if (answer.stoppedAt === undefined && answer.pageCount !== undefined) estimate.pageCount = answer.pageCount;
    if (guess) estimate.guesses = answer.guesses;
    return estimate;
  };
}
