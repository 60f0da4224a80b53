import { describe, expect, it, vi } from 'vitest';
import { openPdf, renderPage, PDF_UNREADABLE_MESSAGE } from './pdf';
import { sha256 } from '../../document/digest';
import { pdfToContent } from './pdfContent';
import { fixture } from './test-support';

vi.mock('./pdfjs', () => import('./test-support'));

function allText(content: { content?: { text?: string }[] }[]): string {
  return content.map((node) => node.content?.map((t) => t.text).join('') ?? '').join('\n');
}

describe('PDF text import', () => {
  it('drops running titles and page numbers of a ten-page thesis', async () => {
    const pdf = await openPdf(fixture('tesi.pdf'));
    expect(pdf.numPages).toBe(10);
    const { content, chars } = await pdfToContent(pdf, 1, 10);
    const text = allText(content);
    expect(text).not.toContain('Tesi di laurea magistrale');
    // Footnote markers sit on their own baseline; the page numbers 6 to 10 must all be gone.
    const bareNumbers = content.map((node) => allText([node])).filter((t) => /^\d+$/.test(t));
    expect(bareNumbers.every((n) => Number(n) <= 5)).toBe(true);
    expect(chars).toBeGreaterThan(10000);
    const headings = content.filter((node) => node.type === 'heading').map((node) => allText([node]));
    expect(headings).toEqual(expect.arrayContaining(['1. Introduzione', '2.1 Le fonti catastali', 'Conclusioni']));
  });

  it('keeps the running title of a two-page letter', async () => {
    const pdf = await openPdf(fixture('lettera.pdf'));
    const text = allText((await pdfToContent(pdf, 1, pdf.numPages)).content);
    expect(text.match(/Tesi di laurea magistrale/g)).toHaveLength(2);
  });

  it('reads the text layer where streams cannot be iterated with for-await', async () => {
    // The desktop web view's streams have no async iterator.
    const iterator = Object.getOwnPropertyDescriptor(ReadableStream.prototype, Symbol.asyncIterator)!;
    delete (ReadableStream.prototype as { [Symbol.asyncIterator]?: unknown })[Symbol.asyncIterator];
    try {
      const pdf = await openPdf(fixture('tesi.pdf'));
      expect((await pdfToContent(pdf, 1, 1)).chars).toBeGreaterThan(500);
    } finally {
      Object.defineProperty(ReadableStream.prototype, Symbol.asyncIterator, iterator);
    }
  });

  it('reports progress per page', async () => {
    const pdf = await openPdf(fixture('tesi.pdf'));
    const seen: number[] = [];
    await pdfToContent(pdf, 3, 5, (count) => seen.push(count));
    expect(seen).toEqual([1, 2, 3]);
  });

  it('renders a page as a JPEG of about 170 dpi', async () => {
    const pdf = await openPdf(fixture('tesi.pdf'));
    const image = await renderPage(pdf, 1);
    expect(image.src.startsWith('data:image/jpeg;base64,')).toBe(true);
    expect([image.w, image.h]).toEqual([Math.round((595.3 * 170) / 72), Math.round((841.89 * 170) / 72)]);
  });

  it('refuses bytes that are not a PDF', async () => {
    await expect(openPdf(new TextEncoder().encode('not a pdf'))).rejects.toThrow(PDF_UNREADABLE_MESSAGE);
  });

  it('hashes bytes as lower-case hex', async () => {
    expect(await sha256(new TextEncoder().encode('abc'))).toBe(
      'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad',
    );
  });
});
