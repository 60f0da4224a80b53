// Keep rules: the lines of a paragraph that must stay together, and chains of paragraphs kept
// with the next block, which move on whole when they end up apart from it.
import { breakLines, type Line } from '../lines';
import type { Block, Paragraph } from '../model/content';
import { lineContext } from './context';
import { columnWidth } from './geometry';
import { restartAt, type FlowItem, type Pass } from './state';

/** How many of a paragraph's first lines must share a column: all kept lines, or a widow-controlled start. */
export function minimumLines(paragraph: Paragraph, lines: readonly Line[]): number {
  const props = paragraph.properties;
  if (props.keepLines || (props.widowControl && lines.length <= 3)) return lines.length;
  return props.widowControl ? Math.min(2, lines.length) : 1;
}

/** How many of a block's first lines or rows must share a page with a chain kept with it. */
function keptPart(p: Pass, block: Block): number {
  if (block.kind === 'paragraph') return minimumLines(block, breakLines(block, columnWidth(p), p.options.measurer, lineContext(p)));
  if (block.kind === 'table') {
    const headers = block.rows.findIndex((r) => !r.header);
    return Math.max(1, headers < 0 ? block.rows.length : headers + 1);
  }
  return 0;
}

export const keepsWithNext = (item: FlowItem | undefined) =>
  item !== undefined && item.block.kind === 'paragraph' && (item.story === 'endnoteSeparator' || !!item.block.properties.keepNext);

/** The last item of the keep-with-next chain that starts at `start`: the block the chain is kept with. */
export function chainEnd(items: readonly FlowItem[], start: number): number {
  const { section } = items[start];
  let end = start;
  while (end < items.length && keepsWithNext(items[end]) && items[end + 1] && items[end + 1].block.kind !== 'unsupported'
    && items[end + 1].section === section) end++;
  return end;
}

/**
 * After a keep-with-next chain and the next block's first part are placed: when they ended up
 * apart and the chain did not start at the top of a column, the chain must start a column later.
 */
export function checkKeptChain(p: Pass, start: number, end: number, startedAtTop: boolean) {
  const { items, placedAt, earliest } = p;
  const next = items[end];
  if (startedAtTop || !next || next.section !== items[start].section) return;
  const chainLast = placedAt[end - 1]?.[placedAt[end - 1].length - 1];
  const nextPart = placedAt[end]?.[keptPart(p, next.block) - 1] ?? placedAt[end]?.[placedAt[end].length - 1];
  const chainStart = placedAt[start]?.[0];
  if (chainLast === undefined || nextPart === undefined || chainStart === undefined) return;
  if (nextPart === chainStart) return;
  const later = chainStart + 1;
  if ((earliest.get(start) ?? 0) >= later) return;
  earliest.set(start, later);
  restartAt(p, start);
}
