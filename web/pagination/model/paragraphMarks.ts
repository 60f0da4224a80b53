// Paragraphs whose marks are hidden or deleted in a tracked change, as Word shows them. Read from
// the last paragraph backwards: a deleted mark runs its paragraph into the next one; a hidden mark
// runs a paragraph that shows text into a next one formatted alike; a paragraph that shows nothing
// behind a hidden mark is left out. The combinations Word treats otherwise are reasons.
import type { ReasonId } from '../reasons';
import type { Block, Paragraph } from './content';
import type { ParagraphProperties } from './properties';
import type { Section } from './sections';
import type { StoryKind } from './stories';

export interface MarkedBlock {
  block: Block;
  /** the paragraph's mark is hidden */
  hidden: boolean;
  /** the paragraph's mark is deleted */
  deleted: boolean;
}

export interface MarkSetting {
  story: StoryKind;
  /** the blocks are a table cell's */
  inCell: boolean;
  /** the story is the last of its part, as the last footnote is */
  lastOfPart: boolean;
  sections: readonly Section[];
  /** records a reason on a paragraph, which stands in for it from then on */
  record(paragraph: Paragraph, id: ReasonId): Block;
}

/** Whether a paragraph shows anything: content other than bookmarks. */
export const showsText = (paragraph: Paragraph) => paragraph.content.some((item) => item.kind !== 'bookmark');

// What a hidden mark may differ in between the paragraphs it joins.
const JOINABLE_DIFFERENCES: (keyof ParagraphProperties)[] = [
  'alignment', 'indentLeft', 'indentRight', 'firstLineIndent', 'indentLeftChars', 'indentRightChars', 'firstLineChars',
  'spaceBefore', 'spaceAfter', 'spaceBeforeLines', 'spaceAfterLines', 'autoSpaceBefore', 'autoSpaceAfter', 'contextualSpacing',
  'lineSpacing', 'tabs', 'borders',
];

function formattedAlike(first: Paragraph, second: Paragraph): boolean {
  const rest = (p: Paragraph) => {
    const properties: Partial<ParagraphProperties> = { ...p.properties };
    for (const key of JOINABLE_DIFFERENCES) delete properties[key];
    return JSON.stringify([properties, !!p.list, !!p.frame]);
  };
  return rest(first) === rest(second);
}

const sameSectionFormatting = (a: Section, b: Section) =>
  a.pageWidth === b.pageWidth && a.pageHeight === b.pageHeight && a.marginTop === b.marginTop && a.marginBottom === b.marginBottom &&
  a.marginLeft === b.marginLeft && a.marginRight === b.marginRight && a.gutter === b.gutter && a.columns.length === b.columns.length;

const joined = (first: Paragraph, second: Paragraph, properties: Paragraph): Paragraph => {
  const paragraph: Paragraph = { ...properties, content: [...first.content, ...second.content] };
  if (second.endsSection) paragraph.endsSection = true;
  else delete paragraph.endsSection;
  const unsupported = first.unsupported ?? second.unsupported;
  if (unsupported) paragraph.unsupported = unsupported;
  return paragraph;
};

/** The story's blocks once hidden and deleted paragraph marks have had their effect. */
export function applyParagraphMarks(entries: readonly MarkedBlock[], setting: MarkSetting): Block[] {
  const out: MarkedBlock[] = [];
  const replaceNext = (entry: MarkedBlock) => (out[out.length - 1] = entry);
  for (let i = entries.length - 1; i >= 0; i--) {
    const entry = entries[i];
    const { block } = entry;
    if (block.kind !== 'paragraph' || (!entry.hidden && !entry.deleted)) {
      out.push(entry);
      continue;
    }
    const next = out[out.length - 1];
    const nextParagraph = next?.block.kind === 'paragraph' ? next.block : undefined;
    const nextShowsNothing = !!nextParagraph && next.hidden && !showsText(nextParagraph);
    const keep = (id?: ReasonId) => out.push(id ? { ...entry, block: setting.record(block, id) } : entry);

    if (entry.deleted) {
      if (block.endsSection) keep(showsText(block) && !nextParagraph ? 'deletedSectionBreakParagraph' : undefined);
      else if (nextShowsNothing) keep('deletedParagraphMarkBefore');
      // Its content comes first; the properties are the next paragraph's.
      else if (nextParagraph) replaceNext({ ...next, block: joined(block, nextParagraph, nextParagraph) });
      else keep();
      continue;
    }
    if (block.endsSection) {
      const found = hiddenSectionBreak(entries, i, setting.sections);
      if (found !== 'leftOut') keep(found);
      else if (nextParagraph) replaceNext({ ...next, block: { ...nextParagraph, content: [...block.content, ...nextParagraph.content] } });
      continue;
    }
    if (!showsText(block)) {
      // Left out, its bookmarks go on at the start of the next paragraph.
      if (setting.inCell) keep();
      else if (nextParagraph) replaceNext({ ...next, block: { ...nextParagraph, content: [...block.content, ...nextParagraph.content] } });
      else if (next) continue;
      else if (setting.story === 'body' || setting.story === 'header' || (setting.story === 'footnote' && setting.lastOfPart)) continue;
      else keep('paragraphNothingShownMark');
      continue;
    }
    if (nextShowsNothing) keep('hiddenParagraphMarkBefore');
    else if (nextParagraph && formattedAlike(block, nextParagraph)) replaceNext({ ...next, block: joined(block, nextParagraph, block) });
    else keep(nextParagraph ? 'hiddenParagraphMarkBetween' : undefined);
  }
  return out.reverse().map((entry) => entry.block);
}

/**
 * A hidden section break: left out with its paragraph when that shows nothing and the next section
 * starts on a page of its own or goes on formatted alike in one column (so long as its own section
 * keeps other blocks, which carry it); the other cases are reasons.
 */
function hiddenSectionBreak(entries: readonly MarkedBlock[], at: number, sections: readonly Section[]): ReasonId | 'leftOut' | undefined {
  const block = entries[at].block as Paragraph;
  const own = sections[block.section];
  const following = sections[block.section + 1];
  if (!own || !following) return undefined;
  if (showsText(block)) return 'hiddenSectionBreakParagraphText';
  if (following.start === 'evenPage' || following.start === 'oddPage') return 'hiddenSectionBreakParagraph';
  if (following.start === 'continuous' && !(sameSectionFormatting(own, following) && following.columns.length <= 1)) return 'hiddenSectionBreakParagraph';
  const carried = entries.some((entry, i) => i !== at && entry.block.kind !== 'unsupported' && entry.block.section === block.section);
  return carried ? 'leftOut' : undefined;
}
