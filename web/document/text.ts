// Plain text, word counts, page estimates and the outline of chapter documents.
import type { Chapter, DocNode } from './project';
import { chapterLabel, docLabel } from './labels';
import { scanWords } from './wordScan';

/* ---------- Text ---------- */

const LINE_JOINED = new Set(['doc', 'blockquote', 'listItem', 'bulletList', 'orderedList']);

export function docText(node: DocNode | null | undefined): string {
  if (!node) return '';
  switch (node.type) {
    case 'text':
      return node.text ?? '';
    case 'hardBreak':
      return '\n';
    case 'xref':
    case 'cite':
    case 'footnote':
      return ' ';
    case 'figure':
      return typeof node.attrs?.caption === 'string' ? node.attrs.caption : '';
  }
  if (!node.content) return '';
  const parts = node.content.map(docText);
  return parts.join(LINE_JOINED.has(node.type) ? '\n' : '');
}

/** Calls visit on the node and then on every descendant, depth first in document order. */
export function walkNodes(node: DocNode | null | undefined, visit: (node: DocNode) => void): void {
  if (!node) return;
  visit(node);
  if (node.content) for (const child of node.content) walkNodes(child, visit);
}

/* ---------- Words ---------- */

/** Words in any script; every Han, Hiragana or Katakana character is a word by itself. */
export function countWords(text: string): number {
  return scanWords(text);
}

// Chapter documents are replaced, never mutated, so a count can be remembered per document.
const wordsByContent = new WeakMap<DocNode, number>();

/** Words of a chapter document; an unchanged document is not counted again. */
export function contentWords(content: DocNode): number {
  let words = wordsByContent.get(content);
  if (words === undefined) {
    words = countWords(docText(content));
    wordsByContent.set(content, words);
  }
  return words;
}

/** 330 words at 12 points and spacing 1.5, never fewer than 120. */
export function wordsPerPage(fontSize: number, lineHeight: number): number {
  return Math.max(120, Math.round(330 * (12 / fontSize) ** 2 * (1.5 / lineHeight)));
}

export interface ChapterStats {
  words: number;
  chars: number;
  pages: number;
  figures: number;
}

/** The chapter's figures; a caller that already holds the chapter's plain text (or its words counted) passes it in. */
export function chapterStats(chapter: Pick<Chapter, 'title' | 'content'>, wpp: number, text = docText(chapter.content), textWords = countWords(text)): ChapterStats {
  const words = textWords + countWords(chapter.title);
  let figures = 0;
  let attached = 0;
  walkNodes(chapter.content, (node) => {
    if (node.type === 'figure') figures++;
    else if (node.type === 'pdfPage') attached++;
  });
  const pages = Math.max(1, Math.ceil(words / wpp + figures / 3) + attached);
  return { words, chars: text.length, pages, figures };
}

/* ---------- Outline ---------- */

export type OutlineKind = 'chapter' | 'section' | 'figure' | 'anchor';

export interface OutlineTarget {
  id: string;
  kind: OutlineKind;
  chapterId: string;
  number: string;
  title: string;
  label: string;
  level: number;
}

export interface Outline {
  chapterNumber: Record<string, string>;
  targets: Record<string, OutlineTarget>;
  list: OutlineTarget[];
}

export const EMPTY_OUTLINE: Outline = Object.freeze({
  chapterNumber: Object.freeze({}) as Record<string, string>,
  targets: Object.freeze({}) as Record<string, OutlineTarget>,
  list: Object.freeze([]) as unknown as OutlineTarget[],
});

const quoted = (title: string) => `«${title}»`;

function nodeId(node: DocNode): string | null {
  const id = node.attrs?.id;
  return typeof id === 'string' && id !== '' ? id : null;
}

function attrText(node: DocNode, name: string): string {
  const value = node.attrs?.[name];
  return typeof value === 'string' ? value : '';
}

export function buildOutline(chapters: readonly Chapter[], language = 'it'): Outline {
  const outline: Outline = { chapterNumber: {}, targets: {}, list: [] };
  const add = (target: OutlineTarget) => {
    outline.targets[target.id] = target;
    outline.list.push(target);
  };
  const figureLabel = docLabel(language, 'fig');
  let chapterCount = 0;

  for (const chapter of chapters) {
    const number = chapter.numbered ? String(++chapterCount) : '';
    const prefix = number ? `${number}.` : '';
    outline.chapterNumber[chapter.id] = number;
    add({
      id: chapter.id,
      kind: 'chapter',
      chapterId: chapter.id,
      number,
      title: chapter.title,
      label: number ? chapterLabel(language, number) : quoted(chapter.title),
      level: 1,
    });

    let section = 0;
    let subsection = 0;
    let figure = 0;
    walkNodes(chapter.content, (node) => {
      if (node.type === 'heading') {
        const level = typeof node.attrs?.level === 'number' ? node.attrs.level : 2;
        let headingNumber = '';
        if (level === 2) {
          section++;
          subsection = 0;
          headingNumber = `${prefix}${section}`;
        } else if (level === 3) {
          subsection++;
          headingNumber = `${prefix}${section}.${subsection}`;
        }
        const id = nodeId(node);
        if (!id) return;
        const title = docText(node);
        add({
          id, kind: 'section', chapterId: chapter.id, number: headingNumber, title, level,
          label: headingNumber ? `§ ${headingNumber}` : quoted(title),
        });
      } else if (node.type === 'figure' && node.attrs?.plain !== true) {
        figure++;
        const id = nodeId(node);
        if (!id) return;
        const figureNumber = `${prefix}${figure}`;
        add({
          id, kind: 'figure', chapterId: chapter.id, number: figureNumber,
          title: attrText(node, 'caption') || 'Figura', label: `${figureLabel} ${figureNumber}`, level: 4,
        });
      } else if (node.type === 'anchor') {
        const id = nodeId(node);
        if (!id) return;
        const title = attrText(node, 'label') || 'Segnalibro';
        add({ id, kind: 'anchor', chapterId: chapter.id, number: '', title, label: quoted(title), level: 4 });
      }
    });
  }
  return outline;
}

export interface CrossReference {
  fromChapterId: string;
  targetId: string;
  context: string;
}

export function listCrossReferences(chapters: readonly Chapter[]): CrossReference[] {
  const refs: CrossReference[] = [];
  for (const chapter of chapters) {
    walkNodes(chapter.content, (node) => {
      if ((node.type !== 'paragraph' && node.type !== 'heading') || !node.content) return;
      let context: string | null = null;
      for (const child of node.content) {
        const target = child.type === 'xref' ? child.attrs?.target : null;
        if (typeof target !== 'string' || target === '') continue;
        context ??= docText(node).slice(0, 90);
        refs.push({ fromChapterId: chapter.id, targetId: target, context });
      }
    });
  }
  return refs;
}
