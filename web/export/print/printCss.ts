// The typography of the printed thesis: every rule applies inside the "gx-doc" element that
// wraps the rendered HTML, so nothing leaks into the application around the preview.
import type { Project } from '../../document/project';
import { documentLanguage } from '../../document/labels';
import { fontById } from '../../document/fonts';
import { isRtlLanguage } from '../../language/languages';

const RULES: readonly (readonly [string, string])[] = [
  ['p', 'margin: 0 0 0.6em; text-align: justify; orphans: 2; widows: 2'],
  ['a', 'color: inherit'],
  ['a[href^="http"]', 'text-decoration: none'],
  ['blockquote', 'margin: 1em 2em; font-size: 0.92em; line-height: 1.35'],
  ['ul, .gx-doc ol', 'margin: 0 0 0.8em; padding-inline-start: 1.6em'],
  ['hr', 'border: 0; border-top: 0.5pt solid #999; margin: 1.4em 25%'],
  // The application's own heading font must not reach the printed page.
  ['h1, .gx-doc h2, .gx-doc h3', 'font-family: inherit'],
  ['h2, .gx-doc h3', 'break-after: avoid; line-height: 1.3'],
  ['h2', 'font-size: 1.25em; margin: 1.6em 0 0.6em'],
  ['h3', 'font-size: 1.08em; margin: 1.3em 0 0.5em; font-style: italic; font-weight: 600'],
  ['.gx-num', 'margin-right: 0.35em'],
  ['.gx-figure', 'margin: 1.4em auto; break-inside: avoid; text-align: center'],
  ['.gx-figure img', 'max-width: 100%; display: block; margin: 0 auto'],
  ['.gx-figure figcaption', 'font-size: 0.85em; line-height: 1.35; margin-top: 0.5em; text-align: center'],
  ['.gx-fig-label', 'font-weight: 600'],
  ['.gx-pdfpage', 'margin: 1.6em auto; text-align: center; break-inside: avoid'],
  ['.gx-pdfpage img', 'max-width: 100%; border: 0.5pt solid #bbb'],
  ['.gx-pdf-note', 'font-size: 0.72em; line-height: 1.3; margin-top: 0.5em; color: #555; text-align: center; font-style: italic'],
  ['.gx-credit', 'color: #555'],
  ['.gx-xref', 'text-decoration: none'],
  ['.gx-xref-broken', 'color: #b91c1c'],
  ['.gx-title-page', 'display: flex; flex-direction: column; align-items: center; text-align: center'],
  ['.gx-uni', 'font-size: 1.5em; font-variant: small-caps; letter-spacing: 0.04em'],
  ['.gx-dept', 'font-size: 1.1em; margin-top: 0.4em'],
  ['.gx-degree', 'margin-top: 0.4em; font-style: italic'],
  ['.gx-main-title', 'margin: auto 0; padding: 3em 0'],
  ['.gx-type', 'text-transform: uppercase; letter-spacing: 0.12em; font-size: 0.85em; margin-bottom: 1.4em'],
  ['.gx-thesis-title', 'font-size: 2em; line-height: 1.2; font-weight: bold; margin: 0'],
  ['.gx-subtitle', 'font-size: 1.2em; font-style: italic; margin-top: 0.6em'],
  ['.gx-people', 'display: flex; justify-content: space-between; gap: 2em; margin-bottom: 3em; width: 100%; text-align: start'],
  ['.gx-candidate', 'text-align: end'],
  ['.gx-role', 'display: block; font-size: 0.85em; font-style: italic; margin-bottom: 0.2em'],
  ['.gx-role-co', 'margin-top: 1em'],
  ['.gx-matricola', 'display: block; font-size: 0.85em; margin-top: 0.2em'],
  ['.gx-year', 'padding-top: 1em; border-top: 0.5pt solid #999'],
  ['.gx-dedication', 'text-align: right; font-style: italic; padding-top: 30%'],
  ['.gx-dedication p', 'text-align: right'],
  ['.gx-front-title', 'font-size: 1.8em; font-weight: bold; margin: 0 0 1.2em'],
  ['.gx-toc ol', 'list-style: none; margin: 0; padding: 0'],
  ['.gx-toc a', 'display: flex; align-items: baseline; gap: 0.6em; text-decoration: none'],
  ['.gx-toc-l1', 'font-weight: 600; margin-top: 0.8em'],
  ['.gx-toc-l2', 'padding-inline-start: 1.6em'],
  ['.gx-toc-l3', 'padding-inline-start: 3.4em; font-size: 0.95em'],
  ['.gx-toc-num', 'min-width: 1.8em'],
  ['.gx-toc-title', 'flex: 1'],
  ['.gx-chapter-head', 'margin-bottom: 2.2em'],
  ['.gx-chapter-kicker', 'font-size: 0.9em; text-transform: uppercase; letter-spacing: 0.14em; margin-bottom: 0.6em'],
  ['.gx-chapter-title', 'font-size: 1.9em; line-height: 1.2; font-weight: bold; margin: 0'],
  ['.gx-running', 'width: 0; height: 0; overflow: hidden; visibility: hidden; position: absolute'],
  ['.gx-video-link', 'font-style: italic'],
  ['.gx-fn-call, .gx-doc .gx-fn-sep', 'font-size: 0.7em; vertical-align: super; line-height: 0'],
  ['.gx-fn-call a', 'text-decoration: none'],
  ['.gx-bib-list', 'list-style: none; padding: 0; margin: 0'],
  ['.gx-bib-list li', 'padding-inline-start: 1.5em; text-indent: -1.5em; margin-bottom: 0.55em; line-height: 1.4; text-align: start'],
  ['.gx-notes', 'font-size: 0.85em; line-height: 1.4; margin: 2.4em 0 0; padding: 1em 0 0 1.6em; border-top: 0.5pt solid #999'],
  ['.gx-notes li', 'margin-bottom: 0.35em'],
  ['.gx-fn-back', 'text-decoration: none; margin-inline-start: 0.2em'],
  ['.gx-qr-call', 'font-size: 0.62em; vertical-align: super; line-height: 0; white-space: nowrap; margin-inline-start: 0.08em; letter-spacing: 0.02em'],
  ['.gx-qr-glyph', 'display: inline-block; width: 0.95em; height: 0.95em; vertical-align: -0.12em; margin-right: 0.12em'],
  ['.gx-qr-intro', 'font-style: italic; margin-bottom: 1.4em'],
  ['.gx-qr-grid', 'display: grid; grid-template-columns: repeat(3, 1fr); gap: 1.1em 1.4em'],
  ['.gx-qr-card', 'display: flex; flex-direction: column; align-items: center; gap: 0.4em; padding: 0.9em 0.6em 0.7em; border: 0.5pt solid rgba(0, 0, 0, 0.18); border-radius: 0.6em; break-inside: avoid; font-size: 0.85em; line-height: 1.3; text-align: center'],
  ['.gx-qr-card svg', 'width: 2.9cm; height: 2.9cm'],
  ['.gx-qr-card b', 'display: block; font-variant: small-caps; letter-spacing: 0.06em'],
  ['.gx-qr-card span', 'display: block; font-style: italic'],
  ['.gx-qr-card small', 'font-size: 0.82em; opacity: 0.7; word-break: break-all'],
];

export function printCss(project: Project): string {
  const { meta } = project;
  const rtl = isRtlLanguage(documentLanguage(project)) ? ' direction: rtl;' : '';
  const doc = `.gx-doc { font-family: ${fontById(meta.font).css}; font-size: ${meta.fontSize}pt; line-height: ${meta.lineHeight}; ` +
    `color: #111; hyphens: auto; -webkit-hyphens: auto;${rtl} }`;
  return `${[doc, ...RULES.map(([selector, body]) => `.gx-doc ${selector} { ${body}; }`)].join('\n')}\n`;
}
