// Translation segments: the inline content of one block written as light XML markup
// (b, i, u, s, a id="N", br/, x id="N"/), with the inline atoms and link targets kept
// aside so that a translator only ever sees placeholders for them.
import type { DocMark as InlineMark, DocNode as InlineNode } from '../document/project';
import { parseXmlFragment, type XmlNode } from './xmlFragment';

export type { InlineMark, InlineNode };

export interface MarkupSides {
  atoms: InlineNode[];
  links: string[];
}

export interface InlineMarkup extends MarkupSides {
  markup: string;
}

const MARK_TAGS: Record<string, string> = { bold: 'b', italic: 'i', underline: 'u', strike: 's' };
const TAG_MARKS: Record<string, string> = { b: 'bold', i: 'italic', u: 'underline', s: 'strike' };

export function escapeMarkup(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

export function toInlineMarkup(nodes: readonly InlineNode[]): InlineMarkup {
  const atoms: InlineNode[] = [];
  const links: string[] = [];
  let markup = '';
  for (const node of nodes) {
    if (node.type === 'text') {
      let piece = escapeMarkup(node.text ?? '');
      let href: string | null = null;
      for (const mark of node.marks ?? []) {
        const tag = MARK_TAGS[mark.type];
        if (tag) piece = `<${tag}>${piece}</${tag}>`;
        else if (mark.type === 'link') href = String(mark.attrs?.href ?? '');
      }
      if (href !== null) {
        links.push(href);
        piece = `<a id="${links.length - 1}">${piece}</a>`;
      }
      markup += piece;
    } else if (node.type === 'hardBreak') {
      markup += '<br/>';
    } else {
      atoms.push(node);
      markup += `<x id="${atoms.length - 1}"/>`;
    }
  }
  return { markup, atoms, links };
}

function sameMarks(a: readonly InlineMark[] = [], b: readonly InlineMark[] = []): boolean {
  return a.length === b.length && a.every((mark, i) => JSON.stringify(mark) === JSON.stringify(b[i]));
}

function textNode(text: string, marks: InlineMark[]): InlineNode {
  return marks.length ? { type: 'text', text, marks: marks.map((m) => ({ ...m })) } : { type: 'text', text };
}

function decodeBasicEntities(text: string): string {
  return text.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&amp;/g, '&');
}

export function fromInlineMarkup(markup: string, { atoms, links }: MarkupSides): InlineNode[] {
  const out: InlineNode[] = [];
  const placed = new Set<number>();
  const source = markup.replace(/&nbsp;/g, '\u00a0');
  const tree = parseXmlFragment(source);

  const walk = (children: readonly XmlNode[], marks: InlineMark[]) => {
    for (const child of children) {
      if (child.kind === 'text') {
        if (child.text) out.push(textNode(child.text, marks));
        continue;
      }
      const id = Number(child.attrs.id);
      if (child.name === 'x') {
        if (Number.isInteger(id) && id >= 0 && id < atoms.length && !placed.has(id)) {
          placed.add(id);
          out.push(atoms[id]);
        }
      } else if (child.name === 'br') {
        out.push({ type: 'hardBreak' });
      } else if (child.name === 'a') {
        const known = Number.isInteger(id) && id >= 0 && id < links.length;
        walk(child.children, known ? [...marks, { type: 'link', attrs: { href: links[id] } }] : marks);
      } else if (TAG_MARKS[child.name]) {
        walk(child.children, [...marks, { type: TAG_MARKS[child.name] }]);
      } else {
        walk(child.children, marks);
      }
    }
  };

  if (tree) {
    walk(tree, []);
  } else {
    const plain = decodeBasicEntities(source.replace(/<[^>]*(?:>|$)/g, ''));
    if (plain) out.push({ type: 'text', text: plain });
  }
  atoms.forEach((atom, i) => {
    if (!placed.has(i)) out.push(atom);
  });
  return mergeAdjacentText(out);
}

function mergeAdjacentText(nodes: InlineNode[]): InlineNode[] {
  const merged: InlineNode[] = [];
  for (const node of nodes) {
    const last = merged[merged.length - 1];
    if (node.type === 'text' && last?.type === 'text' && sameMarks(last.marks, node.marks)) {
      merged[merged.length - 1] = { ...last, text: (last.text ?? '') + (node.text ?? '') };
    } else {
      merged.push(node);
    }
  }
  return merged;
}

/**
 * Cuts a long markup after sentence punctuation outside any element, so that no piece
 * breaks a tag apart; a piece without such a point grows past maxLength.
 */
export function splitMarkup(markup: string, maxLength: number): string[] {
  if (markup.length <= maxLength) return [markup];
  const pieces: string[] = [];
  let depth = 0;
  let start = 0;
  let lastCut = -1;
  let i = 0;
  while (i < markup.length) {
    const ch = markup[i];
    if (ch === '<') {
      const end = markup.indexOf('>', i);
      const tag = markup.slice(i, end < 0 ? markup.length : end + 1);
      if (tag.startsWith('</')) depth -= 1;
      else if (!tag.endsWith('/>')) depth += 1;
      i += tag.length;
    } else {
      // The semicolon that ends an entity such as &amp; is not punctuation.
      const endsEntity = ch === ';' && /&(?:#\d+|#x[0-9a-f]+|[a-z]+)$/i.test(markup.slice(Math.max(start, i - 10), i));
      if (depth === 0 && '.!?;:'.includes(ch) && markup[i + 1] === ' ' && !endsEntity) lastCut = i + 2;
      i += 1;
    }
    if (i - start >= maxLength && lastCut > start) {
      pieces.push(markup.slice(start, lastCut));
      start = lastCut;
    }
  }
  pieces.push(markup.slice(start));
  return pieces.filter((piece) => piece.trim() !== '');
}
