// Headers and footers: which one a page takes, and the height of a story (header, footer or note
// separator) laid out at a width.
import { breakLines } from '../lines';
import type { Block } from '../model/content';
import { itemsOf } from '../model/readModel';
import type { HeaderKind, Section } from '../model/sections';
import { tableHeight } from '../tableRows';
import { lineContext } from './context';
import type { Pass } from './state';

export function headerKind(p: Pass, s: Section, firstOfSection: boolean, pageNumber: number, map: Partial<Record<HeaderKind, string>>): HeaderKind | undefined {
  const kind: HeaderKind = firstOfSection && s.titlePage ? 'first' : p.model.evenAndOddHeaders && pageNumber % 2 === 0 ? 'even' : 'default';
  return map[kind] !== undefined ? kind : undefined;
}

/** A story's height at a width; kept by key unless a field in it may show something else later. */
export function storyHeight(p: Pass, blocks: Block[] | undefined, width: number, key?: string): number {
  const cached = key === undefined ? undefined : p.storyHeights.get(key);
  if (cached !== undefined) return cached;
  let height = 0;
  let after = 0;
  blocks?.forEach((block, i) => {
    if (block.kind === 'table') {
      height += after + tableHeight(block, width, p.rows);
      after = 0;
    }
    if (block.kind !== 'paragraph') return;
    height += i === 0 ? 0 : Math.max(after, block.properties.spaceBefore ?? 0);
    for (const line of breakLines(block, width, p.options.measurer, lineContext(p))) height += line.height;
    after = block.properties.spaceAfter ?? 0;
  });
  const hasFields = [...itemsOf(blocks ?? [])].some((item) => item.kind === 'field');
  if (key !== undefined && !hasFields) p.storyHeights.set(key, height);
  return height;
}
