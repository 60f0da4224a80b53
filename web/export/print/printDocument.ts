// The HTML and the stylesheet of the printed thesis in one language, whole or a selection.
import { escapeHtml } from '../../document/html';
import type { Project } from '../../document/project';
import { renderContext, renderThesisHtml } from '../html';
import { projectForExport } from '../prepare';
import { pageCss } from './pageCss';
import { printCss } from './printCss';

export interface PrintSelection {
  chapters: ReadonlySet<string>;
  front: boolean;
  back: boolean;
}

export function printDocument(project: Project, lang: string, selection?: PrintSelection): { html: string; css: string } {
  const prepared = projectForExport(project, lang, { print: true });
  const body = renderThesisHtml(renderContext(prepared, 'print'), { toc: prepared.meta.includeToc, tocPages: true, ...selection });
  return { html: `<div class="gx-doc" lang="${escapeHtml(lang)}">${body}</div>`, css: printCss(prepared) + pageCss(prepared) };
}
