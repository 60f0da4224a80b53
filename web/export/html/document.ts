// The whole typeset thesis as HTML: title page, dedication, acknowledgements, contents, the
// chapters through the shared walk, bibliography and the QR appendix, in that order.
import type { Chapter, ProjectMeta } from '../../document/project';
import { chapterLabel, docLabel, type DocLabelKey } from '../../document/labels';
import { escapeHtml, plainTextParagraphsHtml } from '../../document/html';
import { translate } from '../../i18n';
import { buildBibliography } from '../notes';
import { isLocked } from '../review/review';
import { runsToHtml } from '../runs';
import { chaptersToWrite, mapChapters, type Walk } from '../walk';
import { anchorId, htmlAttrs, htmlMapping } from './blocks';
import type { RenderContext } from './types';
import { qrColors } from './linkQrs';
import { qrSvg, shortUrl } from './qrCode';

export interface RenderOptions {
  /** Title page, dedication, acknowledgements placed at the start, contents. */
  front?: boolean;
  /** Bibliography, QR appendix, acknowledgements placed at the end, appendix chapters of a selection. */
  back?: boolean;
  /** Chapter ids to render; without it every chapter. */
  chapters?: ReadonlySet<string>;
  /** Contents wanted; by default as the thesis settings say. */
  toc?: boolean;
  /** Contents entries carry a page-number placeholder. */
  tocPages?: boolean;
}

/** A tiled, faint, rotated label for the background of an approved chapter, as a style fragment. */
export function approvedWatermark(label: string): string {
  const text = label.replace(/[<>&]/g, '');
  const svg = '<svg xmlns="http://www.w3.org/2000/svg" width="360" height="240">' +
    '<text x="180" y="130" font-family="Helvetica,Arial,sans-serif" font-size="40" font-weight="bold" fill="#1F2937" ' +
    `fill-opacity="0.12" text-anchor="middle" transform="rotate(-30 180 120)">${text}</text></svg>`;
  const encoded = encodeURIComponent(svg).replace(/\(/g, '%28').replace(/\)/g, '%29').replace(/'/g, '%27');
  return `;background-image:url(data:image/svg+xml,${encoded});background-repeat:repeat`;
}

const frontTitle = (title: string) =>
  `<div class="gx-running">${escapeHtml(title)}</div><h1 class="gx-front-title">${escapeHtml(title)}</h1>`;

function titlePage(context: RenderContext): string {
  const meta = context.project.meta;
  const label = (key: DocLabelKey) => escapeHtml(docLabel(context.lang, key));
  const line = (tag: string, className: string, value: string, html = escapeHtml(value)) =>
    value.trim() ? `<${tag} class="${className}">${html}</${tag}>` : '';
  const role = (className: string, key: DocLabelKey, name: string) =>
    name.trim() ? `<div><span class="${className}">${label(key)}</span> ${escapeHtml(name)}</div>` : '';
  const supervisors = role('gx-role', 'supervisor', meta.supervisor) + role('gx-role gx-role-co', 'coSupervisor', meta.coSupervisor);
  const candidate = role('gx-role', 'candidate', meta.author) +
    line('span', 'gx-matricola', meta.studentId, `${label('studentId')} ${escapeHtml(meta.studentId)}`);
  const people = supervisors || candidate
    ? `<div class="gx-people">${supervisors ? `<div>${supervisors}</div>` : ''}${candidate ? `<div class="gx-candidate">${candidate}</div>` : ''}</div>`
    : '';
  return '<section class="gx-title-page">' +
    line('div', 'gx-uni', meta.university) +
    line('div', 'gx-dept', meta.department) +
    line('div', 'gx-degree', meta.degree, `${label('degreeIn')} ${escapeHtml(meta.degree)}`) +
    '<div class="gx-main-title">' +
    line('div', 'gx-type', meta.thesisType) +
    `<h1 class="gx-thesis-title">${escapeHtml(meta.title.trim() ? meta.title : translate('Tesi senza titolo'))}</h1>` +
    line('div', 'gx-subtitle', meta.subtitle) +
    '</div>' +
    people +
    line('div', 'gx-year', meta.academicYear, `${label('academicYear')} ${escapeHtml(meta.academicYear)}`) +
    '</section>';
}

function acknowledgements(context: RenderContext, position: ProjectMeta['acknowledgementsPosition']): string {
  const title = docLabel(context.lang, 'acknowledgements');
  return `<section class="gx-ack gx-ack-${position}" id="ringraziamenti">${frontTitle(title)}` +
    `${plainTextParagraphsHtml(context.project.meta.acknowledgements)}</section>`;
}

const bibliographyTitle = (context: RenderContext) =>
  context.project.meta.bibliographyTitle.trim() || docLabel(context.lang, 'bibliography');

function contents(context: RenderContext, options: RenderOptions, extras: { bibliography: boolean; qrAppendix: boolean; ackAtEnd: boolean }): string {
  const entry = (level: number, href: string, number: string, title: string) =>
    `<li class="gx-toc-l${level}"><a${htmlAttrs({ href })}>` +
    (number ? `<span class="gx-toc-num">${escapeHtml(number)}</span>` : '') +
    `<span class="gx-toc-title">${escapeHtml(title)}</span>` +
    (options.tocPages ? `<span${htmlAttrs({ class: 'gx-toc-page', 'data-href': href })}></span>` : '') +
    '</a></li>';
  const items = context.outline.list
    .filter((target) => target.kind === 'chapter' || target.kind === 'section')
    .map((target) => {
      const level = target.kind === 'chapter' ? 1 : target.level === 3 ? 3 : 2;
      return entry(level, `#${anchorId(target.id)}`, target.number, target.title.trim() ? target.title : translate('Senza titolo'));
    });
  if (extras.bibliography) items.push(entry(1, '#bibliografia', '', bibliographyTitle(context)));
  if (extras.qrAppendix) items.push(entry(1, '#collegamenti', '', docLabel(context.lang, 'links')));
  if (extras.ackAtEnd) items.push(entry(1, '#ringraziamenti', '', docLabel(context.lang, 'acknowledgements')));
  return `<nav class="gx-toc" id="indice"><h1 class="gx-front-title">${escapeHtml(docLabel(context.lang, 'contents'))}</h1>` +
    `<ol>${items.join('')}</ol></nav>`;
}

function webNotes(chapter: Chapter, context: RenderContext): string {
  const notes = context.notes.byChapter.get(chapter.id) ?? [];
  if (notes.length === 0) return '';
  const back = escapeHtml(translate('Torna al testo'));
  const items = notes.map((note) =>
    `<li${htmlAttrs({ id: `fn-${note.id}`, value: note.number })}>${runsToHtml(note.text)} ` +
    `<a${htmlAttrs({ class: 'gx-fn-back', href: `#fnref-${note.id}` })} aria-label="${back}">↩</a></li>`);
  return `<ol class="gx-notes">${items.join('')}</ol>`;
}

function chapterRenderer(context: RenderContext) {
  let first = true;
  return (chapter: Chapter, walk: Walk<string>): string => {
    context.qr.shownInChapter.clear();
    const number = context.outline.chapterNumber[chapter.id] ?? '';
    const approved = isLocked(chapter);
    const classes = ['gx-chapter', first ? 'gx-first-chapter' : '', approved ? 'gx-approved' : ''].filter(Boolean).join(' ');
    first = false;
    const style = `--ch:'${number ? `${number}.` : ''}'${approved ? approvedWatermark(docLabel(context.lang, 'approved')) : ''}`;
    const title = typeof chapter.title === 'string' ? chapter.title : '';
    const kicker = number ? `<div class="gx-chapter-kicker">${escapeHtml(chapterLabel(context.lang, number))}</div>` : '';
    const running = number ? `${number}. ${title}` : title;
    const head = `<header class="gx-chapter-head">${kicker}<div class="gx-running">${escapeHtml(running)}</div>` +
      `<h1 class="gx-chapter-title">${escapeHtml(title)}</h1></header>`;
    const notes = context.mode === 'web' ? webNotes(chapter, context) : '';
    return `<section${htmlAttrs({ class: classes, id: anchorId(chapter.id), 'data-chapter-id': chapter.id, style })}>` +
      `${head}${walk.children(chapter.content)}${notes}</section>`;
  };
}

function qrAppendix(context: RenderContext): string {
  const colors = qrColors(context.project);
  const cards = context.qr.list.map((qr) =>
    `<div class="gx-qr-card">${qrSvg(qr.url, colors)}<div><b>QR ${qr.n}</b>` +
    (qr.label ? `<span>${escapeHtml(qr.label)}</span>` : '') +
    `<small>${escapeHtml(shortUrl(qr.url, 60))}</small></div></div>`);
  const links = docLabel(context.lang, 'links');
  return `<section class="gx-qr-appendix" id="collegamenti">${frontTitle(links)}` +
    `<p class="gx-qr-intro">${escapeHtml(docLabel(context.lang, 'linksIntro'))}</p><div class="gx-qr-grid">${cards.join('')}</div></section>`;
}

export function renderThesisHtml(context: RenderContext, options: RenderOptions = {}): string {
  const { project } = context;
  const { meta } = project;
  const front = options.front ?? true;
  const back = options.back ?? true;
  const toc = options.toc ?? meta.includeToc;
  const ackPosition = meta.acknowledgementsPosition === 'end' ? 'end' : 'start';
  const hasAck = meta.acknowledgements.trim() !== '';
  const bibliography = buildBibliography(project, context.notes);
  const withQrAppendix = context.mode === 'print' && context.qr.mode === 'appendix' && context.qr.list.length > 0;

  const parts: string[] = [];
  if (front) {
    parts.push(titlePage(context));
    if (meta.dedication.trim()) parts.push(`<section class="gx-dedication">${plainTextParagraphsHtml(meta.dedication)}</section>`);
    if (hasAck && ackPosition === 'start') parts.push(acknowledgements(context, 'start'));
    if (toc) {
      parts.push(contents(context, options, {
        bibliography: bibliography.length > 0, qrAppendix: withQrAppendix, ackAtEnd: hasAck && ackPosition === 'end',
      }));
    }
  }
  const chapters = chaptersToWrite(project, { chapters: options.chapters, withAppendix: back });
  parts.push(...mapChapters(chapters, htmlMapping(context, chapterRenderer(context))));
  if (back) {
    if (bibliography.length > 0) {
      const items = bibliography.map((entry) => `<li${htmlAttrs({ id: `bib-${entry.source.id}` })}>${runsToHtml(entry.text)}</li>`);
      parts.push(`<section class="gx-bib" id="bibliografia">${frontTitle(bibliographyTitle(context))}<ul class="gx-bib-list">${items.join('')}</ul></section>`);
    }
    if (withQrAppendix) parts.push(qrAppendix(context));
    if (hasAck && ackPosition === 'end') parts.push(acknowledgements(context, 'end'));
  }
  return parts.join('\n');
}
