// The page rules of the printed thesis, read by the paginator: paper size and margins, running
// heads and feet in the six margin boxes, named pages for the front matter and the chapters,
// footnote and QR floats, and the page numbers of the contents and of cross-references.
import type { PageLayout, Project } from '../../document/project';
import { docLabel, documentLanguage } from '../../document/labels';
import { baseLanguage } from '../../document/languageTag';
import { fontById } from '../../document/fonts';
import { isRtlLanguage } from '../../language/languages';
import { exportPaper } from '../paper';
import { placeholderMeaning, templatePieces } from '../headerFooterTemplate';
import { PAGE_COUNT_CONTENT, PAGE_NUMBER_CONTENT } from './pageNumbers';
import { TARGET_PAGE_ATTRIBUTE } from './pageRefs';

const PAGE_SIZES: Readonly<Record<string, string>> = { A4: 'A4', Letter: 'letter', B5: '176mm 250mm', A5: 'A5' };
const PAPER_HEIGHTS_CM: Readonly<Record<string, number>> = { A4: 29.7, Letter: 27.94, B5: 25, A5: 21 };

/** The paginator's size keyword of a paper; A4 for anything unknown. */
export function pageSize(paper: string): string {
  return Object.hasOwn(PAGE_SIZES, paper) ? PAGE_SIZES[paper] : PAGE_SIZES.A4;
}

export function paperHeightCm(paper: string): number {
  return Object.hasOwn(PAPER_HEIGHTS_CM, paper) ? PAPER_HEIGHTS_CM[paper] : PAPER_HEIGHTS_CM.A4;
}

// A raw line break ends a CSS string, and the paginator then drops the whole page rule with
// every running head in it: breaks and other control characters become escapes. "<" too, so
// that a "</style>" in a title cannot close the sheet it is written into.
const UNSAFE_IN_STRING = /[\\"<\u0000-\u001f\u007f-\u009f\u2028\u2029]/g;

export function cssString(text: string): string {
  const escaped = text.replace(UNSAFE_IN_STRING, (char) =>
    char === '\\' || char === '"' ? `\\${char}` : `\\${char.codePointAt(0)!.toString(16)} `);
  return `"${escaped}"`;
}

/** The CSS `content` of one header or footer template; null when the template is blank. */
export function runningContent(template: string, project: Pick<Project, 'meta'>): string | null {
  if (template.trim() === '') return null;
  return templatePieces(template)
    .map((piece) => {
      if (piece.kind === 'text') return cssString(piece.text);
      const meaning = placeholderMeaning(piece.name, project.meta);
      switch (meaning.kind) {
        case 'page': return PAGE_NUMBER_CONTENT;
        case 'pages': return PAGE_COUNT_CONTENT;
        case 'chapter': return 'string(chapter)';
        case 'meta': return cssString(meaning.value);
        case 'unknown': return cssString(piece.written);
      }
    })
    .join(' ');
}

/** What stands between a figure's label and its page number. */
export function pageRefSeparator(lang: string): string {
  const base = baseLanguage(lang);
  if (base === 'ar' || base === 'fa' || base === 'ur') return '، ';
  if (base === 'zh' || base === 'ja') return '，';
  return ', ';
}

const BOXES = ['top-left', 'top-center', 'top-right', 'bottom-left', 'bottom-center', 'bottom-right'] as const;
type Box = (typeof BOXES)[number];

type Templates = Record<Box, string>;

function templatesOf(layout: PageLayout, swapSides: boolean): Templates {
  const [left, right] = swapSides ? (['Right', 'Left'] as const) : (['Left', 'Right'] as const);
  return {
    'top-left': layout[`header${left}`],
    'top-center': layout.headerCenter,
    'top-right': layout[`header${right}`],
    'bottom-left': layout[`footer${left}`],
    'bottom-center': layout.footerCenter,
    'bottom-right': layout[`footer${right}`],
  };
}

function marginBoxes(templates: Templates, project: Project): string {
  return BOXES.map((box) => `  @${box} { content: ${runningContent(templates[box], project) ?? 'none'}; }`).join('\n');
}

const emptyBoxes = (boxes: readonly Box[]) => boxes.map((box) => `  @${box} { content: none; }`).join('\n');

export function pageCss(project: Project): string {
  const { layout, meta } = project;
  const lang = documentLanguage(project);
  const font = fontById(meta.font).css;
  const cm = (value: number) => `${value}cm`;
  const pageHeight = paperHeightCm(layout.paper);
  const rules: string[] = [];
  if (isRtlLanguage(lang)) {
    rules.push('@page { @footnote { direction: rtl; text-align: start; } }', '.gx-fn, .gx-qr { direction: rtl; text-align: start; }');
  }
  rules.push(
    `@page {\n  size: ${pageSize(layout.paper)};\n` +
      `  margin: ${cm(layout.marginTop)} ${cm(layout.marginOuter)} ${cm(layout.marginBottom)} ${cm(layout.marginInner)};\n` +
      BOXES.map((box) => `  @${box} { font-family: ${font}; font-size: 9pt; }`).join('\n') + '\n' +
      `  @footnote { font-family: ${font}; font-size: ${meta.fontSize}pt; color: #111; border-top: 0.5pt solid #999; padding-top: 4pt; margin-top: 10pt; }\n}`,
    `@page :right {\n  margin-left: ${cm(layout.marginInner)};\n  margin-right: ${cm(layout.marginOuter)};\n${marginBoxes(templatesOf(layout, false), project)}\n}`,
    layout.mirrored
      ? `@page :left {\n  margin-left: ${cm(layout.marginOuter)};\n  margin-right: ${cm(layout.marginInner)};\n${marginBoxes(templatesOf(layout, true), project)}\n}`
      : `@page :left {\n  margin-left: ${cm(layout.marginInner)};\n  margin-right: ${cm(layout.marginOuter)};\n${marginBoxes(templatesOf(layout, false), project)}\n}`,
    `@page front {\n${emptyBoxes(BOXES)}\n}`,
  );
  if (layout.hideOnChapterStart) rules.push(`@page chapter:first {\n${emptyBoxes(['top-left', 'top-center', 'top-right'])}\n}`);
  const titleHeight = pageHeight - layout.marginTop - layout.marginBottom - 0.6;
  const attachedHeight = pageHeight - layout.marginTop - layout.marginBottom - 0.4;
  const xrefLabel = `${pageRefSeparator(lang)}${docLabel(lang, 'page')} `;
  rules.push(
    '.gx-doc .gx-title-page, .gx-doc .gx-dedication, .gx-doc .gx-toc, .gx-doc .gx-ack-start { page: front; break-after: page; }',
    `.gx-doc .gx-title-page { min-height: ${round(titleHeight)}cm; box-sizing: border-box; }`,
    '.gx-doc .gx-chapter { page: chapter; break-before: page; }',
    '.gx-doc .gx-ack-end { page: chapter; break-before: page; }',
    '.gx-doc .gx-bib, .gx-doc .gx-qr-appendix { page: chapter; break-before: page; }',
    `.gx-doc .gx-pdfpage { break-before: page; break-after: page; height: ${round(attachedHeight)}cm; margin: 0 auto; display: flex; flex-direction: column; align-items: center; justify-content: center; }`,
    `.gx-doc .gx-pdfpage img { max-height: calc(${round(attachedHeight)}cm - 2.2em); max-width: 100%; width: auto; height: auto; object-fit: contain; }`,
    '.gx-doc .gx-fn { float: footnote; footnote-policy: line; font-size: 0.8em; line-height: 1.3; text-align: justify; font-style: normal; font-weight: normal; }',
    '.gx-doc .gx-fn::footnote-call { content: none; }',
    '.gx-doc .gx-fn::footnote-marker { content: none; }',
    // In the page's note area a note is no longer inside .gx-doc, and the paginator makes it a list
    // item whose marker WebKit draws as a bullet before the note's own number.
    '.gx-fn { list-style: none; }',
    '.gx-doc .gx-fn-num { font-size: 0.8em; vertical-align: super; }',
    '.gx-doc .gx-qr { float: footnote; footnote-policy: line; display: flex; flex-wrap: wrap; gap: 0.5em 1.6em; padding: 0.3em 0 0.15em; }',
    '.gx-doc .gx-qr::footnote-call { content: none; }',
    '.gx-doc .gx-qr::footnote-marker { content: none; }',
    '.gx-doc .gx-qr-box { display: flex; align-items: center; gap: 0.6em; width: calc(50% - 0.8em); font-size: 0.78em; line-height: 1.28; break-inside: avoid; }',
    '.gx-doc .gx-qr-box svg { width: 1.6cm; height: 1.6cm; flex: none; }',
    '.gx-doc .gx-qr-cap b { font-variant: small-caps; font-weight: 600; letter-spacing: 0.06em; }',
    '.gx-doc .gx-qr-url { font-size: 0.92em; opacity: 0.72; }',
    '.gx-doc .gx-running { string-set: chapter content(text); }',
    '.gx-doc .gx-toc-page { margin-inline-start: auto; padding-inline-start: 0.6em; }',
    `.gx-doc .gx-toc-page::after { content: attr(${TARGET_PAGE_ATTRIBUTE}); }`,
    '.gx-doc .gx-toc a::after { content: none; }',
    `.gx-doc .gx-xref-page[${TARGET_PAGE_ATTRIBUTE}]::after { content: ${cssString(xrefLabel)} attr(${TARGET_PAGE_ATTRIBUTE}); }`,
  );
  const paper = paperCss(layout);
  if (paper) rules.push(paper);
  return `${rules.join('\n')}\n`;
}

const round = (value: number) => Math.round(value * 100) / 100;

/** The paper colour on pages and sheets, and the text colours that go with it; empty on white paper. */
export function paperCss(layout: PageLayout): string {
  const colors = exportPaper(layout);
  if (!colors) return '';
  return [
    `@page { background: ${colors.bg}; @footnote { color: ${colors.text}; } }`,
    `.pagedjs_sheet, .pagedjs_page { background: ${colors.bg}; -webkit-print-color-adjust: exact; print-color-adjust: exact; }`,
    `.pagedjs_margin-content, .gx-doc { color: ${colors.text}; }`,
    `.gx-doc .gx-credit, .gx-doc .gx-chapter-kicker { color: ${colors.muted}; }`,
    `.gx-doc .gx-year, .gx-doc hr { border-top-color: ${colors.line}; }`,
    `.pagedjs_footnote_area, .pagedjs_footnote_content { border-top-color: ${colors.line}; }`,
  ].join('\n');
}
