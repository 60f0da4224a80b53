// The numbered QR codes of a thesis's web links and videos: which addresses get one, the call
// printed after each link and the boxes that follow the block where a link first stands in a chapter.
import type { Project } from '../../document/project';
import { docLabel, documentLanguage } from '../../document/labels';
import { escapeHtml } from '../../document/html';
import { exportPaper } from '../paper';
import { descend, mapChapters, type NodeMapping } from '../walk';
import { fitsQrCode, httpUrlOrNull, QR_GLYPH, qrSvg, shortUrl, type QrSvgOptions } from './qrCode';
import type { LinkQrSet, RenderContext } from './types';

const LABEL_LENGTH = 80;

function qrMode(project: Project): LinkQrSet['mode'] {
  const mode = project.meta.qrCodes;
  return mode === 'appendix' || mode === 'off' ? mode : 'footer';
}

/** The web links and videos of the chapters that are not appendix chapters, each address once. */
export function collectLinkQrs(project: Project): LinkQrSet {
  const set: LinkQrSet = { mode: qrMode(project), byUrl: new Map(), list: [], shownInChapter: new Set(), pending: [] };
  if (set.mode === 'off') return set;
  const add = (address: unknown, label: string) => {
    const url = httpUrlOrNull(address);
    // An address too long for any code is left without one rather than failing the output.
    if (url === null || set.byUrl.has(url) || !fitsQrCode(url)) return;
    const qr = { n: set.list.length + 1, url, label: label.trim().slice(0, LABEL_LENGTH) };
    set.byUrl.set(url, qr);
    set.list.push(qr);
  };
  const videoLabel = docLabel(documentLanguage(project), 'video');
  const nothing = () => undefined;
  const mapping: NodeMapping<void> = {
    text: nothing, hardBreak: nothing, paragraph: descend, heading: descend, bulletList: descend,
    orderedList: descend, listItem: descend, blockquote: descend, horizontalRule: nothing, anchor: nothing,
    xref: nothing, cite: nothing, footnote: nothing, figure: nothing, pdfPage: nothing, other: descend,
    youtube: (node) => add(node.attrs?.src, videoLabel),
    linkEnd: (href, label) => add(href, label),
    between: nothing,
    chapter: (chapter, walk) => (chapter.appendix === true ? undefined : walk.children(chapter.content)),
    join: nothing,
  };
  mapChapters(project.chapters, mapping);
  return set;
}

/** Codes on dark export paper are printed black on white; otherwise in the text colour. */
export function qrColors(project: Project): QrSvgOptions {
  return exportPaper(project.layout)?.dark ? { color: '#111111', background: '#FFFFFF' } : {};
}

/** The numbered call after a link, queuing its box the first time the address stands in the chapter. */
export function qrCallHtml(url: string, context: RenderContext): string {
  const { qr } = context;
  if (context.mode !== 'print' || qr.mode === 'off') return '';
  const address = httpUrlOrNull(url);
  const code = address === null ? undefined : qr.byUrl.get(address);
  if (!code) return '';
  if (qr.mode === 'footer' && !qr.shownInChapter.has(code.url)) {
    qr.shownInChapter.add(code.url);
    const label = code.label ? `<br>${escapeHtml(code.label)}` : '';
    qr.pending.push(
      `<span class="gx-qr-box">${qrSvg(code.url, qrColors(context.project))}<span class="gx-qr-cap"><b>QR ${code.n}</b>${label}` +
        `<br><span class="gx-qr-url">${escapeHtml(shortUrl(code.url, 40))}</span></span></span>`,
    );
  }
  return `<sup class="gx-qr-call">${QR_GLYPH}${code.n}</sup>`;
}

/** The boxes queued by the block just rendered, in one span; empties the queue. */
export function flushQrBoxes(context: RenderContext): string {
  const { pending } = context.qr;
  if (pending.length === 0) return '';
  const boxes = `<span class="gx-qr">${pending.join('')}</span>`;
  pending.length = 0;
  return boxes;
}
