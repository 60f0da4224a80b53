// The thesis as an EPUB 3 publication: the renderer's web-mode HTML as the one content document,
// with every picture carried inside the book as the editor shows it, and nothing remote, scripted
// or addressed by a scheme a reader should not follow left in it.
import type { DocNode, Project } from '../../document/project';
import { docLabel, documentLanguage } from '../../document/labels';
import { fontById } from '../../document/fonts';
import { isRtlLanguage } from '../../language/languages';
import { translate } from '../../i18n';
import { isPackageLinkUrl } from '../../document/safeUrl';
import { buildBibliography } from '../notes';
import { printCss } from '../print/printCss';
import { anchorId, renderContext, renderThesisHtml, type RenderContext } from '../html';
import { isoSeconds } from '../odt';
import { mediaSubtype, pictureSources, readPackagePicture, readPictures, type PictureFile, type PictureReader } from '../pictureFiles';
import { escapeXml } from '../xmlText';
import { zipPackage } from '../zipPackage';
import { toXhtml } from './toXhtml';

export { toXhtml } from './toXhtml';

export const EPUB_MIME = 'application/epub+zip';

interface BookImage {
  id: string;
  path: string;
  mime: string;
  bytes: Uint8Array;
}

const EXTENSIONS: Record<string, string> = { 'image/jpeg': 'jpg' };

/* ---------- Content ---------- */

// A video is a link in the book as on paper: an embedded player is remote content.
function videoAsLink(node: DocNode, lang: string): DocNode {
  const src = typeof node.attrs?.src === 'string' ? node.attrs.src.trim() : '';
  return {
    type: 'paragraph',
    content: [
      { type: 'text', text: `▶ ${docLabel(lang, 'video')}: ` },
      ...(src ? [{ type: 'text', text: src, marks: [{ type: 'link', attrs: { href: src } }] }] : []),
    ],
  };
}

function withVideoLinks(node: DocNode, lang: string): DocNode {
  if (node.type === 'youtube') return videoAsLink(node, lang);
  return node.content ? { ...node, content: node.content.map((child) => withVideoLinks(child, lang)) } : node;
}

function linkTo(document: Document, href: string): HTMLAnchorElement {
  const anchor = document.createElement('a');
  anchor.setAttribute('href', href);
  anchor.textContent = href;
  return anchor;
}

/** The book's files of the pictures read from the thesis, one per distinct picture (the whole data compared). */
function bookImages(pictures: ReadonlyMap<string, PictureFile>) {
  const bySource = new Map<string, BookImage>();
  return {
    list: () => [...bySource.values()],
    /** The picture's file in the book, or null when it stays out (unreadable, or from the web). */
    pathOf(src: string): string | null {
      const known = bySource.get(src);
      if (known) return known.path;
      const picture = pictures.get(src);
      if (!picture) return null;
      const n = bySource.size + 1;
      const extension = EXTENSIONS[picture.mime] ?? mediaSubtype(picture.mime);
      const image = { id: `img${n}`, path: `images/img-${n}.${extension}`, mime: picture.mime, bytes: picture.bytes };
      bySource.set(src, image);
      return image.path;
    },
  };
}

type BookImages = ReturnType<typeof bookImages>;

// The renderer writes a picture as <img src="…" …>, its attribute escaped, so Base64 data stands
// in it as it is. Swapping it for the picture's file before the page is parsed spares the parser
// and the serialiser megabytes of attribute text. The mark tells these from a thesis picture
// whose own address happens to read like a file of the book.
const BASE64_IMAGE = /(<img\s[^>]*?\bsrc=")(data:[^",;]*(?:;[^",;]*)*;base64,[^"]*)"/gi;
const PACKED = 'data-gx-packed';

function withBase64ImagesPacked(html: string, images: BookImages): string {
  return html.replace(BASE64_IMAGE, (whole, head: string, src: string) => {
    const path = images.pathOf(src);
    return path ? `${head}${path}" ${PACKED}=""` : whole;
  });
}

// Other pictures read from the thesis become files of the book too; one that stays out leaves
// its caption; a picture from the web becomes a link under its caption.
function packOtherImages(body: HTMLElement, images: BookImages): void {
  for (const img of [...body.querySelectorAll('img')]) {
    if (img.hasAttribute(PACKED)) {
      img.removeAttribute(PACKED);
      continue;
    }
    const src = img.getAttribute('src') ?? '';
    const path = images.pathOf(src);
    if (path) {
      img.setAttribute('src', path);
      continue;
    }
    const caption = img.closest('figure')?.querySelector('figcaption');
    const remote = !src.startsWith('data:') && src !== '';
    if (remote && caption) caption.append(' ', linkTo(body.ownerDocument, src));
    else if (remote) img.after(linkTo(body.ownerDocument, src));
    img.remove();
  }
}

// A link whose address a reader's device should not follow keeps its text and loses the link.
function keepPackageLinks(body: HTMLElement): void {
  for (const anchor of [...body.querySelectorAll('a[href]')]) {
    const href = anchor.getAttribute('href') ?? '';
    if (!href.startsWith('#') && !isPackageLinkUrl(href)) anchor.replaceWith(...anchor.childNodes);
  }
}

const XML_DECLARATION = '<?xml version="1.0" encoding="UTF-8"?>\n';

function xhtmlDocument(context: RenderContext, title: string, body: string): string {
  const lang = escapeXml(context.lang);
  const dir = isRtlLanguage(context.lang) ? 'rtl' : 'ltr';
  return XML_DECLARATION + '<!DOCTYPE html>\n' +
    `<html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops" lang="${lang}" xml:lang="${lang}" dir="${dir}">` +
    `<head><meta charset="utf-8"/><title>${escapeXml(title)}</title><link rel="stylesheet" type="text/css" href="style.css"/></head>` +
    `${body}</html>`;
}

const thesisTitle = (project: Project) => (project.meta.title.trim() ? project.meta.title : translate('Tesi'));
const bibliographyTitle = (context: RenderContext) =>
  context.project.meta.bibliographyTitle.trim() || docLabel(context.lang, 'bibliography');

function navDocument(context: RenderContext, hasBibliography: boolean): string {
  const entry = (level: number, href: string, label: string) =>
    `<li class="l${level}"><a href="${escapeXml(href)}">${escapeXml(label)}</a></li>`;
  const entries = context.outline.list
    .filter((target) => target.kind === 'chapter' || (target.kind === 'section' && target.level === 2))
    .map((target) => entry(target.kind === 'chapter' ? 1 : 2, `content.xhtml#${anchorId(target.id)}`,
      (target.number ? `${target.number} ` : '') + (target.title.trim() ? target.title : translate('Senza titolo'))));
  if (hasBibliography) entries.push(entry(1, 'content.xhtml#bibliografia', bibliographyTitle(context)));
  const contents = docLabel(context.lang, 'contents');
  // A navigation list may not be empty: a thesis without chapters points at its title page.
  const list = entries.length > 0 ? entries.join('') : entry(1, 'content.xhtml', thesisTitle(context.project));
  return xhtmlDocument(context, contents, '<body>' +
    `<nav epub:type="toc" id="toc"><h1>${escapeXml(contents)}</h1><ol>${list}</ol></nav>` +
    '<nav epub:type="landmarks" hidden="hidden"><ol>' +
    `<li><a epub:type="bodymatter" href="content.xhtml">${escapeXml(thesisTitle(context.project))}</a></li></ol></nav></body>`);
}

const BOOK_RULES = [
  'html, body { margin: 0; padding: 0; }',
  '.gx-chapter, .gx-ack, .gx-bib { page-break-before: always; break-before: page; margin-top: 2em; }',
  '.gx-title-page { text-align: center; page-break-after: always; break-after: page; }',
  'img { max-width: 100%; height: auto; }',
  'figure { margin: 1em 0; }',
  'figcaption { font-size: 0.85em; color: #555; text-align: center; }',
  '.gx-fn-call { font-size: 0.75em; vertical-align: super; line-height: 0; }',
  '.gx-notes { font-size: 0.85em; border-top: 1px solid #ccc; margin-top: 2em; padding-top: 0.5em; }',
  'nav ol { list-style: none; }',
  'nav li.l2 { margin-left: 1.2em; }',
];

// EPUB style sheets may not set the writing direction: the book's dir attributes carry it.
const DIRECTION = /(?<=[{;\s])direction:\s*[a-z]+;\s*/g;

function styleSheet(project: Project): string {
  const doc = `.gx-doc { font-family: ${fontById(project.meta.font).css}; line-height: 1.6; }`;
  return `${printCss(project).replace(DIRECTION, '')}${[doc, ...BOOK_RULES].join('\n')}\n`;
}

/* ---------- Package ---------- */

function packageDocument(context: RenderContext, images: readonly BookImage[], withSvg: boolean, now: Date, uuid: string): string {
  const { meta } = context.project;
  const lang = escapeXml(context.lang);
  const dir = isRtlLanguage(context.lang) ? 'rtl' : 'ltr';
  const element = (name: string, value: string) => (value.trim() ? `<${name}>${escapeXml(value)}</${name}>` : '');
  const description = [meta.thesisType, meta.university, meta.academicYear].filter((part) => part.trim()).join(' · ');
  const item = (id: string, href: string, mime: string, properties = '') =>
    `<item id="${id}" href="${escapeXml(href)}" media-type="${escapeXml(mime)}"${properties ? ` properties="${properties}"` : ''}/>`;
  return XML_DECLARATION +
    `<package xmlns="http://www.idpf.org/2007/opf" version="3.0" unique-identifier="pub-id" xml:lang="${lang}" dir="${dir}">` +
    '<metadata xmlns:dc="http://purl.org/dc/elements/1.1/">' +
    `<dc:identifier id="pub-id">urn:uuid:${uuid}</dc:identifier>` +
    element('dc:title', thesisTitle(context.project)) +
    element('dc:creator', meta.author) +
    `<dc:language>${lang}</dc:language>` +
    element('dc:publisher', meta.university) +
    element('dc:description', description) +
    `<meta property="dcterms:modified">${isoSeconds(now)}</meta>` +
    '</metadata><manifest>' +
    item('nav', 'nav.xhtml', 'application/xhtml+xml', 'nav') +
    item('content', 'content.xhtml', 'application/xhtml+xml', withSvg ? 'svg' : '') +
    item('css', 'style.css', 'text/css') +
    images.map((image) => item(image.id, image.path, image.mime)).join('') +
    `</manifest><spine page-progression-direction="${dir}"><itemref idref="content"/></spine></package>`;
}

const CONTAINER = XML_DECLARATION +
  '<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles>' +
  '<rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/></rootfiles></container>';

export interface EpubOptions {
  now?: Date;
  uuid?: string;
  /** Turns a picture source into the file the book carries (the page's reader by default). */
  readPicture?: PictureReader;
}

/** The thesis (already in its output language) as the bytes of an EPUB 3 publication. */
export async function exportEpub(project: Project, options: EpubOptions = {}): Promise<Uint8Array> {
  const lang = documentLanguage(project);
  const book = { ...project, chapters: project.chapters.map((chapter) => ({ ...chapter, content: withVideoLinks(chapter.content, lang) })) };
  const context = renderContext(book, 'web');
  const pictures = await readPictures(pictureSources(context), options.readPicture ?? readPackagePicture);
  const packed = bookImages(pictures);
  const html = withBase64ImagesPacked(renderThesisHtml(context, { toc: false, tocPages: false }), packed);
  const body = toXhtml(html, (parsed) => {
    packOtherImages(parsed, packed);
    keepPackageLinks(parsed);
  });
  const images = packed.list();
  const hasBibliography = buildBibliography(book, context.notes).length > 0;
  const content = xhtmlDocument(context, thesisTitle(book), `<body class="gx-doc">${body}</body>`);
  const opf = packageDocument(context, images, /<svg[\s>]/.test(body), options.now ?? new Date(), options.uuid ?? crypto.randomUUID());
  return zipPackage(EPUB_MIME, [
    ['META-INF/container.xml', CONTAINER],
    ['OEBPS/content.opf', opf],
    ['OEBPS/content.xhtml', content],
    ['OEBPS/nav.xhtml', navDocument(context, hasBibliography)],
    ['OEBPS/style.css', styleSheet(book)],
    ...images.map((image) => [`OEBPS/${image.path}`, image.bytes] as const),
  ]);
}
