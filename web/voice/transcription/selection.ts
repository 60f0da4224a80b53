// Passages taken from a transcript into the thesis: stamps off every line, the source minute kept.
import type { DocNode } from '../../document/project';
import { formatClock } from './clock';
import { parseClock } from './transcriptText';

const LEADING_STAMP = /^\s*\[(?:\d+:)?\d{1,2}:\d{2}\]\s*/;

/** The selected text (blocks separated by an empty line) without the stamps that open its lines. */
export function passageText(selected: string): string {
  return selected.trim().split('\n').map((line) => line.replace(LEADING_STAMP, '')).join('\n').trim();
}

/** ", mm:ss" of the paragraph the selection starts in, or "" when it has no stamp. */
export function sourceTime(paragraphText: string): string {
  const seconds = parseClock(paragraphText);
  return seconds === null ? '' : `, ${formatClock(seconds)}`;
}

/** A block quote of the passage's paragraphs closed by the italic source line. */
export function quoteBlock(passage: string, source: string): DocNode {
  const paragraphs = passage.split(/\n\s*\n/).map((text) => text.trim()).filter(Boolean)
    .map((text): DocNode => ({ type: 'paragraph', content: [{ type: 'text', text }] }));
  return {
    type: 'blockquote',
    content: [...paragraphs, { type: 'paragraph', content: [{ type: 'text', text: `(${source})`, marks: [{ type: 'italic' }] }] }],
  };
}

/** Runs of non-space characters in every text run of the content. */
export function countContentWords(node: DocNode): number {
  const own = node.text ? (node.text.match(/\S+/g)?.length ?? 0) : 0;
  return own + (node.content ?? []).reduce((sum, child) => sum + countContentWords(child), 0);
}
