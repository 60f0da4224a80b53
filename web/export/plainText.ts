// The thesis as plain text for plagiarism checks and counts: one mapping per node kind over the
// shared walk. Headings are upper-cased by the rules of the document language (a Turkish "i"
// becomes "İ"), and each chapter heading is underlined by one "=" per character.
import type { Chapter, DocNode, Project } from '../document/project';
import { docLabel } from '../document/labels';
import { buildBibliography } from './notes';
import { runsToText } from './runs';
import { mapChapters, type NodeMapping, type Walk } from './walk';
import { renderContext } from './html/context';
import type { RenderContext } from './html/types';
import { figureHtmlData, pdfPageHtmlData } from './html/blocks';
import { betweenWith } from './inlineGaps';

const CONTROLS = /[\u0000-\u0008\u000b\u000c\u000e-\u001f\u007f]/g;
const clean = (text: string) => text.replace(CONTROLS, '');

function upper(text: string, lang: string): string {
  try {
    return text.toLocaleUpperCase(lang);
  } catch {
    return text.toUpperCase();
  }
}

const blockLines = (nodes: readonly DocNode[] | undefined, walk: Walk<string>) => (nodes ?? []).map((node) => walk.node(node)).join('\n');

function textMapping(context: RenderContext): NodeMapping<string> {
  const { lang, outline } = context;
  const noteCall = (node: DocNode) => {
    const id = typeof node.attrs?.id === 'string' ? node.attrs.id : '';
    const note = context.noteById.get(id);
    if (note) return `[${note.number}]`;
    const citation = node.type === 'cite' ? context.notes.inline.get(id) : undefined;
    return citation ? runsToText(citation) : '';
  };
  return {
    text: (node) => clean(node.text ?? '').replace(/\r\n?/g, '\n'),
    hardBreak: () => '\n',
    paragraph: (node, walk) => walk.children(node),
    heading: (node, walk) => {
      const number = outline.targets[typeof node.attrs?.id === 'string' ? node.attrs.id : '']?.number;
      return `\n${number ? `${number} ` : ''}${walk.children(node).replace(/\n/g, ' ')}`;
    },
    bulletList: (node, walk) => blockLines(node.content, walk),
    orderedList: (node, walk) => blockLines(node.content, walk),
    listItem: (node, walk) => {
      const [first, ...rest] = node.content ?? [];
      const head = `• ${first ? walk.children(first) : ''}`;
      return rest.length ? `${head}\n${blockLines(rest, walk)}` : head;
    },
    blockquote: (node, walk) => blockLines(node.content, walk),
    horizontalRule: () => '',
    anchor: () => '',
    xref: (node) => outline.targets[typeof node.attrs?.target === 'string' ? node.attrs.target : '']?.label ?? '',
    cite: noteCall,
    footnote: noteCall,
    figure: (node) => {
      const data = figureHtmlData(node, context);
      const line = [data.label, data.caption].filter(Boolean).join(' — ');
      return `[${clean(line)}${data.credit ? ` (${clean(data.credit)})` : ''}]`;
    },
    pdfPage: (node) => `[${pdfPageHtmlData(node, context).notice}]`,
    youtube: (node) => `${docLabel(lang, 'video')}: ${typeof node.attrs?.src === 'string' ? clean(node.attrs.src) : ''}`,
    other: (node, walk) => (node.content?.some((child) => child.type !== 'text') ? blockLines(node.content, walk) : walk.children(node)),
    linkEnd: () => '',
    // "[10][11]" already reads as two calls.
    between: betweenWith(context, { noteComma: () => '', space: () => ' ' }, () => ''),
    chapter: (chapter, walk) => chapterText(chapter, walk, context),
    join: (parts) => parts.join(''),
  };
}

function chapterText(chapter: Chapter, walk: Walk<string>, context: RenderContext): string {
  const number = context.outline.chapterNumber[chapter.id];
  const heading = upper(clean(`${number ? `${number}. ` : ''}${typeof chapter.title === 'string' ? chapter.title : ''}`), context.lang);
  const lines = ['', '', heading, '='.repeat(Math.min(60, Array.from(heading).length)), '', blockLines(chapter.content.content, walk)];
  const notes = context.notes.byChapter.get(chapter.id) ?? [];
  if (notes.length > 0) lines.push('', '----', ...notes.map((note) => `[${note.number}] ${runsToText(note.text)}`));
  return lines.join('\n');
}

export function exportText(project: Project): string {
  const context = renderContext(project, 'print');
  const { meta } = project;
  const { lang } = context;
  const lines = [
    upper(clean(meta.title.trim() || 'Tesi'), lang),
    clean(meta.subtitle.trim()),
    '',
    [meta.author, meta.university, meta.academicYear].map((part) => clean(part.trim())).filter(Boolean).join(' – '),
    '',
  ];
  if (meta.dedication.trim()) lines.push(clean(meta.dedication.trim()), '');
  lines.push(...mapChapters(project.chapters, textMapping(context)));
  const bibliography = buildBibliography(project, context.notes);
  if (bibliography.length > 0) {
    const title = meta.bibliographyTitle.trim() || docLabel(lang, 'bibliography');
    lines.push('', '', upper(title, lang), '', ...bibliography.map((entry) => runsToText(entry.text)));
  }
  // Printed at the end wherever the thesis places them: a check reads the text, not the layout.
  if (meta.acknowledgements.trim()) {
    lines.push('', '', upper(docLabel(lang, 'acknowledgements'), lang), '', clean(meta.acknowledgements.trim()));
  }
  return `${lines.join('\n').replace(/\n{4,}/g, '\n\n\n')}\n`;
}
