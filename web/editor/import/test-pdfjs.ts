// Tests load the PDF library's build for Node, which runs its worker in-process.
export const loadPdfjs = () => import('pdfjs-dist/legacy/build/pdf.mjs');
