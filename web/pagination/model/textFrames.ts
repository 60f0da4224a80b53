// Text frames (`w:framePr`): Word lifts their paragraphs out of the flow and places them against
// the paragraph after them. The layout keeps them in the flow where that is what Word does (a
// frame of no width of its own that text does not flow around) and names every other frame.
import type { ReasonId } from '../reasons';
import { attributeOf, childNamed, type XmlElement } from '../xmlTree';
import type { Block, Paragraph } from './content';
import type { StoryKind } from './stories';

const HEIGHT_RULES = new Set(['auto', 'atLeast', 'exact']);

/** What of a paragraph's frame the layout does not follow, in the order Word's rules test it. */
export function frameReason(pPr: XmlElement | undefined, styleFrame: XmlElement | undefined, place: { story: StoryKind; inCell: boolean }): ReasonId | undefined {
  const own = childNamed(pPr, 'w:framePr');
  const frame = own ?? styleFrame;
  if (!frame) return undefined;
  if (place.inCell || place.story === 'header' || place.story === 'footer' || place.story === 'textBox') return 'textFrameTableCell';
  if (own && styleFrame) return 'textFrameGivenBoth';
  const rule = attributeOf(frame, 'w:hRule');
  if (rule !== undefined && !HEIGHT_RULES.has(rule)) return 'textFrameHeightRule';
  const width = Number(attributeOf(frame, 'w:w') ?? 0);
  const dropCap = attributeOf(frame, 'w:dropCap');
  if (attributeOf(frame, 'w:wrap') !== 'none' || width > 0 || (dropCap !== undefined && dropCap !== 'none')) return 'textFrameTextFlows';
  return undefined;
}

const frameKey = (p: Paragraph) => (p.frame ? JSON.stringify(p.frame) : undefined);

/** Frames with nothing after them in their section to be anchored to, each with its reason. */
export function recordUnanchoredFrames(blocks: Block[], record: (paragraph: Paragraph, id: ReasonId) => Block): Block[] {
  return blocks.map((block, i) => {
    if (block.kind !== 'paragraph' || !block.frame) return block;
    // A frame is its run of paragraphs with the same frame properties; what follows the run anchors it.
    let next = i + 1;
    while (next < blocks.length && blocks[next].kind === 'paragraph' && frameKey(blocks[next] as Paragraph) === frameKey(block)) next++;
    const anchor = blocks[next];
    const anchored = anchor !== undefined && anchor.kind !== 'unsupported' && anchor.section === block.section;
    return anchored ? block : record(block, 'textFrameNoParagraph');
  });
}
