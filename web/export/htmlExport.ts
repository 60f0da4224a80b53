// The thesis as one standalone web page: a side index that follows the reading, the typeset
// thesis in "web" mode (notes after each chapter, videos embedded) and the page's own style.
import type { Project } from '../document/project';
import { docLabel } from '../document/labels';
import { escapeHtml } from '../document/html';
import { fontById } from '../document/fonts';
import { isRtlLanguage } from '../language/languages';
import { translate } from '../i18n';
import { buildBibliography } from './notes';
import { exportPaper, type PaperColors } from './paper';
import { renderContext, renderThesisHtml, anchorId, type RenderContext } from './html';
import { printCss } from './print/printCss';

/** Where the page loads the thesis font from when the reader does not have it. */
export const WEB_FONT_SERVICE = {
  css: 'https://fonts.googleapis.com/css2',
  preconnect: ['https://fonts.googleapis.com', 'https://fonts.gstatic.com'],
};

function sideIndex(context: RenderContext): string {
  const { project, outline, lang } = context;
  const items = outline.list
    .filter((target) => target.kind === 'chapter' || (target.kind === 'section' && target.level === 2))
    .map((target) => {
      const level = target.kind === 'chapter' ? 1 : 2;
      const number = target.number ? `<span>${escapeHtml(target.number)}</span> ` : '';
      const title = escapeHtml(target.title.trim() ? target.title : translate('Senza titolo'));
      return `<li class="l${level}"><a href="#${escapeHtml(anchorId(target.id))}">${number}${title}</a></li>`;
    });
  if (buildBibliography(project, context.notes).length > 0) {
    const title = project.meta.bibliographyTitle.trim() || docLabel(lang, 'bibliography');
    items.push(`<li class="l1"><a href="#bibliografia">${escapeHtml(title)}</a></li>`);
  }
  return `<ol>${items.join('')}</ol>`;
}

function fontLinks(project: Project): string {
  const family = fontById(project.meta.font).google;
  if (!family) return '';
  const hints = WEB_FONT_SERVICE.preconnect
    .map((host, i) => `<link rel="preconnect" href="${escapeHtml(host)}"${i > 0 ? ' crossorigin' : ''}>`)
    .join('');
  // The family string carries its own "+" and ":" syntax: it goes into the address as it stands.
  return `${hints}<link rel="stylesheet" href="${escapeHtml(`${WEB_FONT_SERVICE.css}?family=${family}&display=swap`)}">`;
}

const SCRIPT = `(() => {
  const side = document.querySelector('.side');
  const links = [...document.querySelectorAll('.side a')];
  document.querySelector('.menu').addEventListener('click', () => side.classList.toggle('open'));
  links.forEach((link) => link.addEventListener('click', () => side.classList.remove('open')));
  if (!('IntersectionObserver' in window)) return;
  const observer = new IntersectionObserver((entries) => {
    for (const entry of entries) {
      if (!entry.isIntersecting) continue;
      const href = '#' + entry.target.id;
      links.forEach((link) => link.classList.toggle('on', link.getAttribute('href') === href));
    }
  }, { rootMargin: '0px 0px -70% 0px' });
  document.querySelectorAll('.gx-chapter, .gx-h2, .gx-bib').forEach((element) => element.id && observer.observe(element));
})();`;

function paperRules(paper: PaperColors | null): string {
  if (!paper) return '';
  return `:root{--bg:${paper.bg};--fg:${paper.text};--muted:${paper.muted};--line:${paper.line};color-scheme:${paper.dark ? 'dark' : 'light'}}` +
    `@media (prefers-color-scheme:dark){:root{--bg:${paper.bg};--fg:${paper.text};--muted:${paper.muted};--line:${paper.line}}.gx-figure img{filter:none}}`;
}

const SYSTEM_UI = "system-ui,-apple-system,'Segoe UI',Roboto,sans-serif";

const PAGE_CSS = [
  ':root{--bg:#fdfcf8;--fg:#1a1a1a;--muted:#666;--line:#e6e2d6;--accent:#16A34A}',
  '@media (prefers-color-scheme:dark){:root{--bg:#16181d;--fg:#e9e7e1;--muted:#9a9890;--line:#2c2f36}.gx-figure img{filter:brightness(.92)}}',
  '*,*::before,*::after{box-sizing:border-box}',
  'html{scroll-behavior:smooth;scroll-padding-top:24px}',
  'body{margin:0;background:var(--bg);color:var(--fg)}',
  '.gx-doc{color:var(--fg);font-size:clamp(17px,1.1vw + 10px,20px);line-height:1.7}',
  '.layout{display:grid;grid-template-columns:290px 1fr;max-width:1220px;margin:0 auto}',
  `.side{position:sticky;top:0;height:100vh;overflow-y:auto;padding:40px 24px;border-right:1px solid var(--line);font:14px ${SYSTEM_UI}}`,
  '.side h2{font-size:15px;line-height:1.35}',
  '.side .by{color:var(--muted);margin-bottom:24px}',
  '.side ol{list-style:none;margin:0;padding:0}',
  '.side a{display:block;padding:5px 8px;border-radius:6px;color:var(--fg);text-decoration:none}',
  '.side a:hover,.side a.on{background:color-mix(in srgb,var(--accent) 12%,transparent)}',
  '.side .l1{margin-top:10px;font-weight:600}',
  '.side .l2 a{padding-left:22px;color:var(--muted);font-size:13px}',
  '.side a span{color:var(--accent)}',
  'main{padding:64px clamp(20px,6vw,90px) 120px;max-width:820px}',
  '.gx-title-page{min-height:80vh;padding-bottom:60px;border-bottom:1px solid var(--line);margin-bottom:80px}',
  '.gx-dedication{padding:40px 0 80px}',
  '.gx-toc{display:none}',
  '.gx-chapter,.gx-ack,.gx-bib{padding-top:40px;margin-top:60px;border-top:1px solid var(--line)}',
  '.gx-notes{border-top:1px solid var(--line);color:var(--muted)}',
  '.gx-notes li:target,.gx-bib li:target{background:color-mix(in srgb,var(--accent) 14%,transparent)}',
  '.gx-cite{color:var(--fg);text-decoration:none}',
  '.gx-bib{font-size:.92em}',
  '.gx-chapter-kicker,.gx-doc a{color:var(--accent)}',
  '.gx-xref{text-decoration:underline dotted}',
  '.gx-video{position:relative;aspect-ratio:16/9}',
  '.gx-video iframe{position:absolute;inset:0;width:100%;height:100%;border:0;border-radius:8px}',
  '.gx-credit{color:var(--muted)}',
  '.gx-figure img{border-radius:4px}',
  `.colophon{margin-top:100px;color:var(--muted);font:13px ${SYSTEM_UI}}`,
  '.menu{display:none}',
  '@media (max-width:900px){.layout{display:block}' +
    '.side{position:fixed;inset:0 30% 0 0;z-index:10;height:auto;background:var(--bg);box-shadow:0 0 24px rgba(0,0,0,.2);transform:translateX(-102%);transition:transform .25s}' +
    '.side.open{transform:none}' +
    `.menu{display:block;position:fixed;top:12px;left:12px;z-index:11;border:1px solid var(--line);border-radius:8px;padding:8px 12px;background:var(--bg);color:var(--fg);font:14px ${SYSTEM_UI}}` +
    '.gx-people{flex-direction:column}.gx-candidate{text-align:left}}',
  '@media print{.side,.menu{display:none}.layout{display:block}main{padding:0;max-width:none}}',
].join('\n');

/**
 * The page as one HTML text: the printed thesis's own stylesheet (fonts, sizes, spacing) first,
 * then the page's rules.
 */
export function exportHtml(project: Project): string {
  const context = renderContext(project, 'web');
  const { meta } = project;
  const { lang } = context;
  const title = meta.title.trim() || 'Tesi';
  const author = meta.author.trim();
  const description = [meta.thesisType, meta.university, meta.academicYear].map((part) => part.trim()).filter(Boolean).join(' · ');
  const contents = docLabel(lang, 'contents');
  const colophon = [author, meta.university.trim(), meta.academicYear.trim() ? `A.A. ${meta.academicYear.trim()}` : ''].filter(Boolean).join(' · ');
  const style = `${printCss(project)}\n${PAGE_CSS}\n${paperRules(exportPaper(project.layout))}`.replace(/<\//g, '<\\/');
  return '<!DOCTYPE html>\n' +
    `<html lang="${escapeHtml(lang)}" dir="${isRtlLanguage(lang) ? 'rtl' : 'ltr'}">\n<head>\n<meta charset="utf-8">\n` +
    '<meta name="viewport" content="width=device-width, initial-scale=1">\n' +
    `<title>${escapeHtml(author ? `${title} — ${author}` : title)}</title>\n` +
    (author ? `<meta name="author" content="${escapeHtml(author)}">\n` : '') +
    (description ? `<meta name="description" content="${escapeHtml(description)}">\n` : '') +
    '<meta name="generator" content="Scriptor">\n' +
    `${fontLinks(project)}\n<style>\n${style}\n</style>\n</head>\n<body>\n` +
    `<button type="button" class="menu" aria-label="${escapeHtml(`☰ ${contents}`)}">${escapeHtml(`☰ ${contents}`)}</button>\n` +
    `<div class="layout">\n<aside class="side"><h2>${escapeHtml(title)}</h2>` +
    (author ? `<p class="by">${escapeHtml(author)}</p>` : '') +
    `<nav>${sideIndex(context)}</nav></aside>\n` +
    `<main class="gx-doc">\n${renderThesisHtml(context, { toc: false, tocPages: false })}\n` +
    (colophon ? `<p class="colophon">${escapeHtml(colophon)}</p>\n` : '') + '</main>\n</div>\n' +
    `<script>\n${SCRIPT}\n</script>\n</body>\n</html>\n`;
}
