// The renderer's mapping of the shared walk: what each node kind becomes in the thesis HTML.
// Stored files are not checked on the way in, so every value is escaped here, every address
// passes its gate and every number its range before it reaches the markup.
import type { DocNode, DocMark } from '../../document/project';
import { docLabel } from '../../document/labels';
import { escapeHtml } from '../../document/html';
import { isSafeImageSrc, isSafeLinkUrl, isSafeWebUrl } from '../../document/safeUrl';
import { attachedPageCaption } from '../../document/attachedPage';
import { VIDEO_EMBED_ORIGIN, isYoutubeAddress } from '../../document/videoEmbed';
import { imageCredit, licenseOf } from '../../research/imageLicenses';
import { translate } from '../../i18n';
import { runsToHtml } from '../runs';
import { walkWith, type NodeMapping, type Walk } from '../walk';
import { betweenWith } from '../inlineGaps';
import type { RenderContext } from './types';
import { flushQrBoxes, qrCallHtml } from './linkQrs';
import { httpUrlOrNull, shortUrl } from './qrCode';

export const anchorId = (id: string): string => `g-${id}`;

const textAttr = (node: DocNode, name: string): string => {
  const value = node.attrs?.[name];
  return typeof value === 'string' ? value : '';
};

/** Attributes with their values escaped; empty and missing values are left out. */
export function htmlAttrs(attrs: Record<string, string | number | null | undefined>): string {
  return Object.entries(attrs)
    .filter(([, value]) => value !== null && value !== undefined && value !== '')
    .map(([name, value]) => ` ${name}="${escapeHtml(value)}"`)
    .join('');
}

/** An address as an attribute value: characters a URL may not hold literally are percent-encoded. */
function hrefValue(url: string): string {
  return url.trim().replace(/[\s<>"`{}|\\^]/g, (c) => encodeURIComponent(c));
}

const idOf = (node: DocNode): string | null => textAttr(node, 'id') || null;
const anchorOf = (node: DocNode): string | null => {
  const id = idOf(node);
  return id === null ? null : anchorId(id);
};

const ALIGNMENTS = new Set(['left', 'center', 'right']);

function alignStyle(node: DocNode): string | null {
  const align = node.attrs?.textAlign;
  return typeof align === 'string' && ALIGNMENTS.has(align) ? `text-align:${align}` : null;
}

/** The privacy-enhanced embed address of a video, or null for any other address. */
export function youtubeEmbedUrl(url: unknown): string | null {
  const address = httpUrlOrNull(url);
  if (address === null || !isYoutubeAddress(new URL(address).hostname)) return null;
  const match = /(?:youtu\.be\/|[?&]v=|\/embed\/|\/shorts\/)([A-Za-z0-9_-]{11})(?![A-Za-z0-9_-])/.exec(address);
  return match ? `${VIDEO_EMBED_ORIGIN}/embed/${match[1]}` : null;
}

/* ---------- Figures and attached pages ---------- */

export interface FigureHtmlData {
  src: string;
  caption: string;
  label: string;
  credit: string;
  licenseUrl: string;
  licenseShort: string;
  width: number;
}

const CC_SITE = 'https://creativecommons.org';

function figureWidth(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? Math.min(100, Math.max(10, value)) : 80;
}

export function figureHtmlData(node: DocNode, context: RenderContext): FigureHtmlData {
  const image = context.images.get(textAttr(node, 'imageId'));
  const src = [image?.src, textAttr(node, 'src')].find((candidate) => isSafeImageSrc(candidate)) ?? '';
  const id = idOf(node);
  const label = node.attrs?.plain === true
    ? ''
    : (id !== null ? context.outline.targets[id]?.label : undefined) ?? docLabel(context.lang, 'fig');
  const license = image ? licenseOf(image) : null;
  const ownUrl = image ? httpUrlOrNull(image.licenseUrl) : null;
  const catalogueUrl = license?.deedPath ? CC_SITE + license.deedPath : null;
  return {
    src,
    caption: textAttr(node, 'caption'),
    label,
    credit: image ? imageCredit(image) : '',
    licenseUrl: ownUrl ?? catalogueUrl ?? '',
    licenseShort: license ? translate(license.short) : '',
    width: figureWidth(node.attrs?.width),
  };
}

export interface PdfPageHtmlData {
  src: string;
  w: number;
  h: number;
  notice: string;
  alt: string;
}

export function pdfPageHtmlData(node: DocNode, context: RenderContext): PdfPageHtmlData {
  const attachment = context.project.attachments.find((entry) => entry.id === textAttr(node, 'attachmentId'));
  const page = Number.isInteger(node.attrs?.page) && (node.attrs?.page as number) > 0 ? (node.attrs?.page as number) : 1;
  const image = attachment?.pageImages[page - 1];
  const src = image && isSafeImageSrc(image.src) ? image.src : '';
  return {
    src,
    w: src ? image!.w : 0,
    h: src ? image!.h : 0,
    notice: attachedPageCaption(context.lang, attachment, page),
    alt: `${attachment?.name || 'PDF'} — ${page}`,
  };
}

function creditHtml(data: FigureHtmlData): string {
  let credit = escapeHtml(data.credit);
  const short = escapeHtml(data.licenseShort);
  if (data.licenseUrl && short && credit.includes(short)) {
    credit = credit.replace(short, `<a${htmlAttrs({ href: data.licenseUrl })}>${short}</a>`);
  }
  return ` <span class="gx-credit">(${credit})</span>`;
}

function figureHtml(node: DocNode, context: RenderContext): string {
  const data = figureHtmlData(node, context);
  const image = data.src ? `<img${htmlAttrs({ src: data.src, alt: data.caption })}>` : '';
  const label = data.label ? `<span class="gx-fig-label">${escapeHtml(data.label)}${data.caption ? ' — ' : ''}</span>` : '';
  const credit = data.credit ? creditHtml(data) : '';
  return `<figure${htmlAttrs({ class: 'gx-figure', id: anchorOf(node), style: `width:${data.width}%` })}>${image}` +
    `<figcaption>${label}${escapeHtml(data.caption)}${credit}</figcaption></figure>`;
}

function pdfPageHtml(node: DocNode, context: RenderContext): string {
  const data = pdfPageHtmlData(node, context);
  const image = data.src ? `<img${htmlAttrs({ src: data.src, alt: data.alt })}>` : '';
  return `<figure class="gx-pdfpage">${image}<figcaption class="gx-pdf-note">${escapeHtml(data.notice)}</figcaption></figure>`;
}

/* ---------- Text, notes and references ---------- */

const MARK_TAGS: Record<string, string> = { bold: 'strong', italic: 'em', underline: 'u', strike: 's' };

function wrapInMark(html: string, mark: DocMark): string {
  if (mark.type === 'link') {
    const href = mark.attrs?.href;
    return typeof href === 'string' && isSafeLinkUrl(href) ? `<a${htmlAttrs({ href: hrefValue(href) })}>${html}</a>` : html;
  }
  const tag = Object.hasOwn(MARK_TAGS, mark.type) ? MARK_TAGS[mark.type] : null;
  return tag ? `<${tag}>${html}</${tag}>` : html;
}

function noteHtml(node: DocNode, context: RenderContext): string {
  const id = textAttr(node, 'id');
  const note = context.noteById.get(id);
  if (note) {
    if (context.mode === 'print') {
      return `<sup class="gx-fn-call">${note.number}</sup><span class="gx-fn"><span class="gx-fn-num">${note.number}</span> ${runsToHtml(note.text)}</span>`;
    }
    return `<sup${htmlAttrs({ class: 'gx-fn-call', id: `fnref-${id}` })}><a${htmlAttrs({ href: `#fn-${id}` })}>${note.number}</a></sup>`;
  }
  const citation = node.type === 'cite' ? context.notes.inline.get(id) : undefined;
  if (!citation) return '';
  return `<a${htmlAttrs({ class: 'gx-cite', href: `#bib-${textAttr(node, 'sourceId')}` })}>${runsToHtml(citation)}</a>`;
}

function xrefHtml(node: DocNode, context: RenderContext): string {
  const target = context.outline.targets[textAttr(node, 'target')];
  if (!target) return `<span class="gx-xref-broken">[${escapeHtml(docLabel(context.lang, 'brokenRef'))}]</span>`;
  const href = `#${anchorId(target.id)}`;
  const page = context.mode === 'print' && target.kind !== 'chapter' ? `<span${htmlAttrs({ class: 'gx-xref-page', 'data-href': href })}></span>` : '';
  return `<a${htmlAttrs({ class: 'gx-xref', href })}>${escapeHtml(target.label)}</a>${page}`;
}

function youtubeHtml(node: DocNode, context: RenderContext): string {
  const src = textAttr(node, 'src');
  const embed = youtubeEmbedUrl(src);
  if (context.mode === 'web' && embed) {
    return `<div class="gx-video"><iframe${htmlAttrs({ src: embed, title: translate('Video'), loading: 'lazy' })} allowfullscreen></iframe></div>`;
  }
  const shown = escapeHtml(shortUrl(src, 70));
  const link = isSafeWebUrl(src) ? `<a${htmlAttrs({ href: hrefValue(src) })}>${shown}</a>` : shown;
  return `<p class="gx-video-link">▶ ${escapeHtml(docLabel(context.lang, 'video'))}: ${link}${qrCallHtml(src, context)}${flushQrBoxes(context)}</p>`;
}

/* ---------- The mapping ---------- */

function element(tag: string) {
  return (node: DocNode, walk: Walk<string>) => `<${tag}>${walk.children(node)}</${tag}>`;
}

function headingHtml(node: DocNode, walk: Walk<string>, context: RenderContext): string {
  const level = node.attrs?.level === 3 ? 3 : 2;
  const id = idOf(node);
  const number = id !== null ? context.outline.targets[id]?.number : '';
  const numberHtml = number ? `<span class="gx-num">${escapeHtml(number)} </span>` : '';
  const tag = `h${level}`;
  return `<${tag}${htmlAttrs({ id: anchorOf(node), class: `gx-h${level}`, style: alignStyle(node) })}>${numberHtml}${walk.children(node)}${flushQrBoxes(context)}</${tag}>`;
}

function orderedListHtml(node: DocNode, walk: Walk<string>): string {
  const start = node.attrs?.start;
  const startAttr = Number.isInteger(start) && start !== 1 ? (start as number) : null;
  return `<ol${htmlAttrs({ start: startAttr })}>${walk.children(node)}</ol>`;
}

/** The thesis HTML mapping for one render; chapters are mapped by the document renderer. */
export function htmlMapping(context: RenderContext, chapter: NodeMapping<string>['chapter']): NodeMapping<string> {
  return {
    text: (node) => (node.marks ?? []).reduce(wrapInMark, escapeHtml(node.text)),
    hardBreak: () => '<br>',
    paragraph: (node, walk) => {
      const inner = walk.children(node);
      return `<p${htmlAttrs({ style: alignStyle(node) })}>${inner || '&nbsp;'}${flushQrBoxes(context)}</p>`;
    },
    heading: (node, walk) => headingHtml(node, walk, context),
    bulletList: element('ul'),
    orderedList: orderedListHtml,
    listItem: element('li'),
    blockquote: element('blockquote'),
    horizontalRule: () => '<hr>',
    anchor: (node) => `<span${htmlAttrs({ class: 'gx-anchor', id: anchorOf(node) })}></span>`,
    xref: (node) => xrefHtml(node, context),
    cite: (node) => noteHtml(node, context),
    footnote: (node) => noteHtml(node, context),
    figure: (node) => figureHtml(node, context),
    pdfPage: (node) => pdfPageHtml(node, context),
    youtube: (node) => youtubeHtml(node, context),
    other: (node, walk) => walk.children(node),
    linkEnd: (href) => qrCallHtml(href, context),
    between: betweenWith(context, { noteComma: () => '<sup class="gx-fn-sep">,</sup>', space: () => ' ' }, () => ''),
    chapter,
    join: (parts) => parts.join(''),
  };
}

const blockWalks = new WeakMap<RenderContext, Walk<string>>();

function blockWalk(context: RenderContext): Walk<string> {
  let walk = blockWalks.get(context);
  if (!walk) {
    walk = walkWith(htmlMapping(context, (chapter, chapterWalk) => chapterWalk.children(chapter.content)));
    blockWalks.set(context, walk);
  }
  return walk;
}

export function renderBlockHtml(node: DocNode, context: RenderContext): string {
  return blockWalk(context).node(node);
}

/** A sibling list; a run of text linked to one address is followed by its QR call. */
export function renderInlineHtml(nodes: readonly DocNode[], context: RenderContext): string {
  return blockWalk(context).list(nodes);
}
