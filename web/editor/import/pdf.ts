// Opening and rendering of PDF files.
import type { PDFDocumentProxy } from 'pdfjs-dist';
import { i18nMark } from '../../i18n';
import { loadPdfjs } from './pdfjs';
import type { PageImage } from '../../document/project';

export type PdfDocument = PDFDocumentProxy;

export const PDF_PASSWORD_MESSAGE = i18nMark(
  'Il PDF è protetto da password: aprilo e salvalo senza protezione, poi riprova',
);
export const PDF_UNREADABLE_MESSAGE = i18nMark('Il file non è un PDF leggibile');

export async function openPdf(bytes: Uint8Array): Promise<PdfDocument> {
  const pdfjs = await loadPdfjs();
  try {
    // The library takes ownership of (and detaches) the buffer it gets: hand it a copy.
    return await pdfjs.getDocument({ data: bytes.slice(), isEvalSupported: false }).promise;
  } catch (e) {
    if ((e as { name?: string } | null)?.name === 'PasswordException') throw new Error(PDF_PASSWORD_MESSAGE);
    throw new Error(PDF_UNREADABLE_MESSAGE);
  }
}

const RENDER_DPI = 170;
const RENDER_MAX_SIDE = 2200;
const JPEG_QUALITY = 0.86;

interface ImageCanvas {
  width: number;
  height: number;
  toDataURL(type: string, quality?: number): string;
}

/** Draws one page (1-based) on white as a JPEG of about 170 dpi, at most 2200 px on its long side. */
export async function renderPage(pdf: PdfDocument, pageNumber: number): Promise<PageImage> {
  const page = await pdf.getPage(pageNumber);
  try {
    const base = page.getViewport({ scale: 1 });
    const scale = Math.min(RENDER_DPI / 72, RENDER_MAX_SIDE / Math.max(base.width, base.height));
    const viewport = page.getViewport({ scale });
    const width = Math.round(viewport.width);
    const height = Math.round(viewport.height);
    // The document's own factory gives a page canvas in the browser and a native one elsewhere.
    const factory = pdf.canvasFactory as {
      create(w: number, h: number): { canvas: ImageCanvas; context: CanvasRenderingContext2D };
    };
    const { canvas, context } = factory.create(width, height);
    context.fillStyle = '#ffffff';
    context.fillRect(0, 0, width, height);
    await page.render({ canvas: canvas as unknown as HTMLCanvasElement, canvasContext: context, viewport }).promise;
    return { src: canvas.toDataURL('image/jpeg', JPEG_QUALITY), w: width, h: height };
  } finally {
    page.cleanup();
  }
}

