// The review log as an A4 PDF. Every text is drawn in embedded fonts, so entries in any script
// print (the standard PDF fonts know only Western European letters): DejaVu Sans for Latin,
// Greek, Cyrillic, Hebrew and Arabic, Droid Sans Fallback for Chinese, Japanese and Korean.
import fontkit from '@pdf-lib/fontkit';
import { PDFDocument, rgb, type PDFFont, type PDFPage, type RGB } from 'pdf-lib';
import type { Project } from '../../document/project';
import { translate } from '../../i18n';
import { fetchLogFont, type LogFontName } from './logFonts';
import { logKindLabel } from './review';
import { visualRuns, wrapText } from './textRuns';

const PAGE: [number, number] = [595.28, 841.89];
const MARGIN = 50;
const WIDTH = PAGE[0] - 2 * MARGIN;
const LINE_STEP = 15;

export interface ReviewLogPdfOptions {
  /** Reads a font file; the default fetches it from the application. */
  loadFont?: (name: LogFontName) => Promise<Uint8Array>;
  /** A date and time in the platform's form. */
  formatTime?: (ms: number) => string;
  now?: number;
}

interface Face {
  font: PDFFont;
  covers: (codePoint: number) => boolean;
}

interface Text {
  text: string;
  size: number;
  bold?: boolean;
  color: RGB;
  /** Space before the text, in points. */
  spaceBefore?: number;
}

const grey = (level: number) => rgb(level, level, level);

function logTexts(project: Project, formatTime: (ms: number) => string, now: number): Text[] {
  const { title, author } = project.meta;
  const entries = project.reviewLog ?? [];
  const texts: Text[] = [
    { text: translate('Registro della revisione'), size: 16, bold: true, color: rgb(0, 0, 0) },
    { text: `${title || 'Tesi'}${author ? ` — ${author}` : ''}`, size: 11, color: grey(0.3) },
    { text: translate('Generato il {date}', { date: formatTime(now) }), size: 9, color: grey(0.5) },
  ];
  const body: Text[] = entries.length === 0
    ? [{ text: translate('Nessun evento registrato.'), size: 10, color: grey(0.5) }]
    : entries.map((entry) => ({
        text: `${formatTime(entry.at)}  ·  ${logKindLabel(entry.kind)}${entry.detail ? `:  ${entry.detail}` : ''}`,
        size: 10,
        color: rgb(0.1, 0.12, 0.16),
      }));
  body[0] = { ...body[0], spaceBefore: 6 };
  texts.push(...body, {
    text: translate('Documento generato da Scriptor. Il registro è una traccia non modificabile delle attività di revisione.'),
    size: 8,
    color: grey(0.5),
    spaceBefore: 10,
  });
  return texts;
}

/** The fonts each weight tries in turn; the fallback only when some text needs it. */
async function embedFaces(pdf: PDFDocument, texts: readonly Text[], load: (name: LogFontName) => Promise<Uint8Array>) {
  const face = async (bytes: Uint8Array, subset: boolean): Promise<Face> => {
    const parsed = fontkit.create(bytes);
    return { font: await pdf.embedFont(bytes, { subset }), covers: (cp) => parsed.hasGlyphForCodePoint(cp) };
  };
  const regular = await face(await load('regular'), true);
  const bold = await face(await load('bold'), true);
  const missing = new Set<number>();
  for (const { text, bold: isBold } of texts) {
    for (const char of text) {
      const cp = char.codePointAt(0)!;
      if (!/\s/.test(char) && !(isBold ? bold : regular).covers(cp)) missing.add(cp);
    }
  }
  let fallback: Face[] = [];
  if (missing.size > 0) {
    const bytes = await load('cjk');
    const parsed = fontkit.create(bytes);
    // Subsetting this font loses its CJK glyphs: it goes in whole, and only when it is drawn.
    if ([...missing].some((cp) => parsed.hasGlyphForCodePoint(cp))) {
      fallback = [{ font: await pdf.embedFont(bytes, { subset: false }), covers: (cp) => parsed.hasGlyphForCodePoint(cp) }];
    }
  }
  return { regular: [regular, ...fallback], bold: [bold, ...fallback] };
}

const covers = (face: Face, codePoint: number) => face.covers(codePoint);

/**
 * The width of a candidate line, as the sum of its words' widths and its spaces: each word is
 * shaped once, however many candidate lines it is tried in.
 */
function lineMeasure(faces: readonly Face[], size: number): (line: string) => number {
  const words = new Map<string, number>();
  const wordWidth = (word: string) => {
    let width = words.get(word);
    if (width === undefined) {
      width = visualRuns(word, faces, covers).reduce((sum, run) => sum + run.face.font.widthOfTextAtSize(run.text, size), 0);
      words.set(word, width);
    }
    return width;
  };
  const space = faces[0].font.widthOfTextAtSize(' ', size);
  return (line) => {
    const parts = line.split(' ');
    return parts.reduce((sum, word) => sum + wordWidth(word), 0) + space * (parts.length - 1);
  };
}

/** The bytes of the log's PDF. */
export async function exportReviewLogPdf(project: Project, options: ReviewLogPdfOptions = {}): Promise<Uint8Array> {
  const { loadFont = fetchLogFont, formatTime = (ms) => new Date(ms).toLocaleString(), now = Date.now() } = options;
  const texts = logTexts(project, formatTime, now);
  const pdf = await PDFDocument.create();
  pdf.registerFontkit(fontkit);
  pdf.setTitle(translate('Registro della revisione'));
  pdf.setProducer('Scriptor');
  const faces = await embedFaces(pdf, texts, loadFont);

  let page: PDFPage = pdf.addPage(PAGE);
  let y = PAGE[1] - MARGIN;
  const measures = new Map<string, (line: string) => number>();
  for (const text of texts) {
    const fonts = text.bold ? faces.bold : faces.regular;
    const key = `${text.bold ? 'b' : 'r'}${text.size}`;
    if (!measures.has(key)) measures.set(key, lineMeasure(fonts, text.size));
    const measure = measures.get(key)!;
    y -= text.spaceBefore ?? 0;
    for (const line of wrapText(text.text, WIDTH, measure)) {
      if (y < MARGIN) {
        page = pdf.addPage(PAGE);
        y = PAGE[1] - MARGIN;
      }
      let x = MARGIN;
      for (const run of visualRuns(line, fonts, covers)) {
        page.drawText(run.text, { x, y, font: run.face.font, size: text.size, color: text.color });
        x += measure(run.text);
      }
      y -= LINE_STEP;
    }
  }
  return pdf.save();
}
