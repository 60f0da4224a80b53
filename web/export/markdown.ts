// The thesis as Markdown for Pandoc-like tools: one mapping per node kind over the shared walk.
// Thesis text is always text here: every character Markdown or its embedded HTML would read as
// markup is escaped, so a word between asterisks or an "<img onerror=…>" stays what was typed.
import type { Chapter, DocMark, DocNode, Project } from '../document/project';
import { docLabel } from '../document/labels';
import { isSafeLinkUrl, isSafeWebUrl, isInlineImageSrc } from '../document/safeUrl';
import { escapeHtml } from '../document/html';
import { buildBibliography } from './notes';
import { runsToMarkdown, runsToText } from './runs';
import { mapChapters, type NodeMapping, type Walk } from './walk';
import { renderContext } from './html/context';
import type { RenderContext } from './html/types';
import { anchorId, figureHtmlData, pdfPageHtmlData } from './html/blocks';
import { betweenWith } from './inlineGaps';

/* ---------- Escaping ---------- */

// Characters whose control codes a writer drops; tabs and line ends are handled by each caller.
const CONTROLS = /[\u0000-\u0008\u000b\u000c\u000e-\u001f\u007f]/g;

/**
 * Inline text with every character that could open markup escaped: emphasis, code, links and
 * notes, raw HTML, Pandoc's strike, sub- and superscript and math, and entities.
 */
export function escapeMarkdown(text: string): string {
  return text
    .replace(CONTROLS, '')
    .replace(/\r\n?|\n/g, ' ')
    .replace(/[\\`*_[\]<>~^$]/g, '\\$&')
    .replace(/&(?=#?[A-Za-z0-9]+;)/g, '\\&');
}

/**
 * A line of a paragraph that would otherwise start a heading, quote, list or setext rule keeps
 * its first character as text. Leading blanks go too: four of them would open a code block.
 */
function literalLineStart(line: string): string {
  return line
    .replace(/^[ \t]+/, '')
    .replace(/^([#>+=-])/, '\\$1')
    .replace(/^(\d+)([.)])/, '$1\\$2');
}

const literalLines = (text: string) => text.split('\n').map(literalLineStart).join('\n');

/** A link destination that survives spaces, parentheses and angle brackets. */
function linkTarget(url: string): string {
  const trimmed = url.trim();
  return /[\s()<>]/.test(trimmed) ? `<${trimmed.replace(/</g, '%3C').replace(/>/g, '%3E')}>` : trimmed;
}

/** A footnote label Pandoc reads back: the note's id, without the characters a label cannot hold. */
const noteLabel = (id: string) => `[^${id.replace(/[^\p{L}\p{N}_-]/gu, '') || 'n'}]`;

/* ---------- Blocks ---------- */

const INLINE_KINDS = new Set(['text', 'hardBreak', 'anchor', 'xref', 'cite', 'footnote']);
const HARD_BREAK = '  \n';

function blockList(nodes: readonly DocNode[] | undefined, walk: Walk<string>, separator: string): string {
  return (nodes ?? []).map((node) => walk.node(node)).filter((part) => part.trim() !== '').join(separator);
}

const blocks = (node: DocNode, walk: Walk<string>, separator = '\n\n') => blockList(node.content, walk, separator);

/** Continuation lines of a list item line up under its first character. */
const indented = (text: string, width: number) => text.replace(/\n(?=.)/g, `\n${' '.repeat(width)}`);

function listItems(node: DocNode, walk: Walk<string>, marker: (index: number) => string): string {
  return (node.content ?? [])
    .map((item, index) => {
      const mark = marker(index);
      const body = blocks(item, walk, '\n').replace(/^\s+/, '');
      return `${mark} ${indented(body, Math.max(3, mark.length + 1))}`;
    })
    .join('\n');
}

const quoted = (text: string) => text.split('\n').map((line) => (line ? `> ${line}` : '>')).join('\n');

function wrapInMark(markdown: string, mark: DocMark): string {
  const [, lead, inner, trail] = /^(\s*)([\s\S]*?)(\s*)$/.exec(markdown)!;
  if (inner === '') return markdown;
  const wrap = (open: string, close = open) => `${lead}${open}${inner}${close}${trail}`;
  switch (mark.type) {
    case 'bold': return wrap('**');
    case 'italic': return wrap('*');
    case 'strike': return wrap('~~');
    case 'link': {
      const href = mark.attrs?.href;
      return typeof href === 'string' && isSafeLinkUrl(href) ? wrap('[', `](${linkTarget(href)})`) : markdown;
    }
    default: return markdown;
  }
}

const joinNonEmpty = (parts: string[], separator: string) => parts.filter((part) => part.trim() !== '').join(separator);

function figureMarkdown(node: DocNode, context: RenderContext): string {
  const data = figureHtmlData(node, context);
  const credit = data.credit ? ` (${escapeMarkdown(data.credit)})` : '';
  const line = joinNonEmpty([escapeMarkdown(data.label), escapeMarkdown(data.caption)], ' — ') + credit;
  const captionLine = line.trim() ? `*${line}*` : '';
  // Pictures held in the file itself would fill the text with kilobytes of Base64: only the caption stays.
  if (!data.src || isInlineImageSrc(data.src)) return captionLine;
  return joinNonEmpty([`![${escapeMarkdown(data.caption)}](${linkTarget(data.src)})`, captionLine], '\n\n');
}

function noteCall(node: DocNode, context: RenderContext): string {
  const id = typeof node.attrs?.id === 'string' ? node.attrs.id : '';
  if (context.noteById.has(id)) return noteLabel(id);
  const citation = node.type === 'cite' ? context.notes.inline.get(id) : undefined;
  return citation ? escapeMarkdown(runsToText(citation)) : '';
}

function markdownMapping(context: RenderContext): NodeMapping<string> {
  const { lang, outline } = context;
  return {
    text: (node) => (node.marks ?? []).reduce(wrapInMark, escapeMarkdown(node.text ?? '')),
    hardBreak: () => HARD_BREAK,
    paragraph: (node, walk) => literalLines(walk.children(node)),
    heading: (node, walk) => {
      const id = typeof node.attrs?.id === 'string' ? node.attrs.id : '';
      const number = outline.targets[id]?.number;
      const text = walk.children(node).split(HARD_BREAK).join(' ').trim();
      return `${node.attrs?.level === 3 ? '###' : '##'} ${number ? `${number} ` : ''}${text}`;
    },
    bulletList: (node, walk) => listItems(node, walk, () => '-'),
    orderedList: (node, walk) => {
      const start = Number.isInteger(node.attrs?.start) ? (node.attrs!.start as number) : 1;
      return listItems(node, walk, (index) => `${start + index}.`);
    },
    listItem: (node, walk) => blocks(node, walk, '\n'),
    blockquote: (node, walk) => (node.content ?? []).map((child) => walk.node(child)).filter((part) => part.trim() !== '').map(quoted).join('\n>\n'),
    horizontalRule: () => '---',
    anchor: (node) => {
      const id = typeof node.attrs?.id === 'string' ? node.attrs.id : '';
      return id ? `<a id="${escapeHtml(anchorId(id))}"></a>` : '';
    },
    xref: (node) => {
      const target = outline.targets[typeof node.attrs?.target === 'string' ? node.attrs.target : ''];
      return escapeMarkdown(target ? target.label : `[${docLabel(lang, 'brokenRef')}]`);
    },
    cite: (node) => noteCall(node, context),
    footnote: (node) => noteCall(node, context),
    figure: (node) => figureMarkdown(node, context),
    pdfPage: (node) => `*${escapeMarkdown(`[${pdfPageHtmlData(node, context).notice}]`)}*`,
    youtube: (node) => {
      const src = typeof node.attrs?.src === 'string' ? node.attrs.src : '';
      const label = `▶ ${escapeMarkdown(docLabel(lang, 'video'))}`;
      return isSafeWebUrl(src) ? `[${label}](${linkTarget(src)})` : label;
    },
    other: (node, walk) => ((node.content ?? []).some((child) => !INLINE_KINDS.has(child.type)) ? blocks(node, walk) : walk.children(node)),
    linkEnd: () => '',
    between: betweenWith(context, { noteComma: () => '^,^', space: () => ' ' }, () => ''),
    chapter: (chapter, walk) => chapterMarkdown(chapter, walk, context),
    join: (parts) => parts.join(''),
  };
}

function chapterMarkdown(chapter: Chapter, walk: Walk<string>, context: RenderContext): string {
  const number = context.outline.chapterNumber[chapter.id];
  const title = typeof chapter.title === 'string' ? chapter.title : '';
  const notes = (context.notes.byChapter.get(chapter.id) ?? [])
    .map((note) => `${noteLabel(note.id)}: ${runsToMarkdown(note.text, escapeMarkdown)}`)
    .join('\n');
  return joinNonEmpty([`# ${number ? `${number}. ` : ''}${escapeMarkdown(title)}`, blocks(chapter.content, walk), notes], '\n\n');
}

/** Blank-line separated paragraphs of a plain-text field; single line breaks stay breaks. */
function plainTextMarkdown(text: string): string {
  return text
    .replace(/\r\n?/g, '\n')
    .split(/\n\s*\n/)
    .map((paragraph) => paragraph.trim().split('\n').map((line) => literalLineStart(escapeMarkdown(line.trim()))).join(HARD_BREAK))
    .filter((paragraph) => paragraph !== '')
    .join('\n\n');
}

export function exportMarkdown(project: Project): string {
  const context = renderContext(project, 'print');
  const { meta } = project;
  const { lang } = context;
  const ackTitle = escapeMarkdown(docLabel(lang, 'acknowledgements'));
  const acknowledgements = meta.acknowledgements.trim();
  const ackAtEnd = meta.acknowledgementsPosition === 'end';
  const parts: string[] = [
    `# ${escapeMarkdown(meta.title.trim() || 'Tesi')}`,
    meta.subtitle.trim() ? `*${escapeMarkdown(meta.subtitle.trim())}*` : '',
    literalLineStart(joinNonEmpty([meta.author, meta.university, meta.academicYear.trim() ? `A.A. ${meta.academicYear}` : ''].map((part) => escapeMarkdown(part.trim())), ' · ')),
  ];
  if (meta.dedication.trim()) {
    parts.push(meta.dedication.trim().replace(/\r\n?/g, '\n').split('\n')
      .map((line) => (line.trim() ? `> *${escapeMarkdown(line.trim())}*` : '>')).join('\n'));
  }
  if (acknowledgements && !ackAtEnd) parts.push(`## ${ackTitle}`, plainTextMarkdown(acknowledgements));
  parts.push(...mapChapters(project.chapters, markdownMapping(context)));
  const bibliography = buildBibliography(project, context.notes);
  if (bibliography.length > 0) {
    const title = meta.bibliographyTitle.trim() || docLabel(lang, 'bibliography');
    parts.push(`# ${escapeMarkdown(title)}`, bibliography.map((entry) => `- ${runsToMarkdown(entry.text, escapeMarkdown)}`).join('\n'));
  }
  if (acknowledgements && ackAtEnd) parts.push(`# ${ackTitle}`, plainTextMarkdown(acknowledgements));
  return `${joinNonEmpty(parts, '\n\n')}\n`;
}
