// The thesis HTML renderer and its QR helpers: pure functions of the project they are given
// (already in its output language), except qrPng, which draws on the page's canvas.
export { renderContext } from './context';
export type { LinkQr, LinkQrSet, RenderContext, RenderMode } from './types';
export { renderThesisHtml, approvedWatermark, type RenderOptions } from './document';
export {
  renderBlockHtml, renderInlineHtml, figureHtmlData, pdfPageHtmlData, anchorId, youtubeEmbedUrl,
  type FigureHtmlData, type PdfPageHtmlData,
} from './blocks';
export { escapeHtml } from '../../document/html';
export {
  NODE_KINDS, walkWith, mapChapters, chaptersToWrite, linkHref, descend,
  type NodeKind, type NodeMapping, type Walk, type ChapterSelection,
} from '../walk';
export { httpUrlOrNull, qrMatrix, qrSvg, QR_GLYPH, shortUrl, fitsQrCode, type QrSvgOptions } from './qrCode';
export { qrPng } from './qrPng';
export { collectLinkQrs, qrCallHtml, flushQrBoxes } from './linkQrs';
