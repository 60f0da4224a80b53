// Text frames (`w:framePr`): Word lifts their paragraphs out of the flow and places them against
// the paragraph after them, the text of that paragraph flowing around them. A frame that text
// does not flow around and that has no width of its own stays in the flow; every frame the layout
// cannot place as Word does is named.
import type { ReasonId } from '../reasons';
import { attributeOf, childNamed, type XmlElement } from '../xmlTree';
import type { Block, Paragraph } from './content';
import type { StoryKind } from './stories';

type Placement = { from: string; align: string } | { from: string; offset: number };

/** A frame lifted out of the flow, in points. */
export interface TextFrame {
  /** 0 when the frame is as wide as its text */
  width: number;
  height?: { value: number; rule: 'auto' | 'atLeast' | 'exact' };
  horizontal: Placement;
  vertical: Placement;
  wrap: 'square' | 'topAndBottom';
  /** from the text around it: left and right, above and below */
  hSpace: number;
  vSpace: number;
}

const HEIGHT_RULES = new Set(['auto', 'atLeast', 'exact']);
const HORIZONTAL_ANCHORS: Record<string, string> = { text: 'column', margin: 'margin', page: 'page' };
const VERTICAL_ANCHORS: Record<string, string> = { text: 'paragraph', margin: 'margin', page: 'page' };
const HORIZONTAL_ALIGNS = new Set(['left', 'center', 'right', 'inside', 'outside']);
const VERTICAL_ALIGNS = new Set(['top', 'center', 'bottom', 'inside', 'outside', 'inline']);
const WRAPS: Record<string, TextFrame['wrap']> = { around: 'square', tight: 'square', through: 'square', auto: 'square', notBeside: 'topAndBottom' };

const twips = (frame: XmlElement, name: string) => (Number(attributeOf(frame, name) ?? 0) || 0) / 20;
const inFlow = (frame: XmlElement) => attributeOf(frame, 'w:wrap') === 'none';

/** What of a paragraph's frame the layout does not follow, in the order Word's rules test it. */
export function frameReason(pPr: XmlElement | undefined, styleFrame: XmlElement | undefined, place: { story: StoryKind; inCell: boolean }): ReasonId | undefined {
  const own = childNamed(pPr, 'w:framePr');
  const frame = own ?? styleFrame;
  if (!frame) return undefined;
  if (place.inCell || place.story === 'header' || place.story === 'footer' || place.story === 'textBox') return 'textFrameTableCell';
  if (own && styleFrame) return 'textFrameGivenBoth';
  const rule = attributeOf(frame, 'w:hRule');
  if (rule !== undefined && !HEIGHT_RULES.has(rule)) return 'textFrameHeightRule';
  const dropCap = attributeOf(frame, 'w:dropCap');
  if (dropCap !== undefined && dropCap !== 'none') return 'textFrameTextFlows';
  // In the flow, the paragraphs are not narrowed to a width of the frame's own.
  if (inFlow(frame)) return twips(frame, 'w:w') > 0 ? 'textFrameTextFlows' : undefined;
  const wrap = attributeOf(frame, 'w:wrap') ?? 'auto';
  if (!(wrap in WRAPS)) return 'textFrameTextFlows';
  const hAnchor = attributeOf(frame, 'w:hAnchor') ?? 'text';
  const vAnchor = attributeOf(frame, 'w:vAnchor') ?? 'margin';
  if (!(hAnchor in HORIZONTAL_ANCHORS) || !(vAnchor in VERTICAL_ANCHORS)) return 'textFramePlacedAgainst';
  const xAlign = attributeOf(frame, 'w:xAlign');
  const yAlign = attributeOf(frame, 'w:yAlign');
  if ((xAlign !== undefined && !HORIZONTAL_ALIGNS.has(xAlign)) || (yAlign !== undefined && !VERTICAL_ALIGNS.has(yAlign))) return 'textFrameLinedUp';
  // Inside and outside follow the facing pages against the margin only (vertically, the page too).
  if ((xAlign === 'inside' || xAlign === 'outside') && hAnchor !== 'margin') return 'textFrameLinedUp';
  if ((yAlign === 'inside' || yAlign === 'outside') && vAnchor === 'text') return 'textFrameLinedUp';
  if (yAlign === 'inline' && vAnchor !== 'margin') return 'textFrameLinedUp';
  return undefined;
}

/** The frame of a paragraph as the layout lifts it out of the flow; none for a frame left in it. */
export function readTextFrame(frame: XmlElement): TextFrame | undefined {
  if (inFlow(frame)) return undefined;
  const hAnchor = HORIZONTAL_ANCHORS[attributeOf(frame, 'w:hAnchor') ?? 'text'];
  const vAnchor = VERTICAL_ANCHORS[attributeOf(frame, 'w:vAnchor') ?? 'margin'];
  const xAlign = attributeOf(frame, 'w:xAlign');
  const yAlign = attributeOf(frame, 'w:yAlign');
  const h = twips(frame, 'w:h');
  const rule = (attributeOf(frame, 'w:hRule') ?? 'auto') as 'auto' | 'atLeast' | 'exact';
  return {
    width: twips(frame, 'w:w'),
    height: h > 0 && rule !== 'auto' ? { value: h, rule } : undefined,
    horizontal: xAlign ? { from: hAnchor, align: xAlign } : { from: hAnchor, offset: twips(frame, 'w:x') },
    vertical: yAlign ? { from: vAnchor, align: yAlign === 'inline' ? 'top' : yAlign } : { from: vAnchor, offset: twips(frame, 'w:y') },
    wrap: WRAPS[attributeOf(frame, 'w:wrap') ?? 'auto'],
    hSpace: twips(frame, 'w:hSpace'),
    vSpace: twips(frame, 'w:vSpace'),
  };
}

const frameKey = (p: Paragraph) => (p.frame ? JSON.stringify(p.frame) : undefined);
const sideBorders = (p: Paragraph) => `${p.properties.borders?.left?.key ?? ''}|${p.properties.borders?.right?.key ?? ''}`;

/**
 * Frames Word would place otherwise than the layout can, each with its reason and kept in the
 * flow: one with nothing after it in its section to be anchored to, one before a table, and one
 * whose paragraphs differ at their sides.
 */
export function recordUnplacedFrames(blocks: Block[], record: (paragraph: Paragraph, id: ReasonId) => Block): Block[] {
  return blocks.map((block, i) => {
    if (block.kind !== 'paragraph' || !block.frame) return block;
    // A frame is its run of paragraphs with the same frame properties; what follows the run anchors it.
    let first = i;
    while (first > 0 && blocks[first - 1].kind === 'paragraph' && frameKey(blocks[first - 1] as Paragraph) === frameKey(block)) first--;
    let next = i + 1;
    while (next < blocks.length && blocks[next].kind === 'paragraph' && frameKey(blocks[next] as Paragraph) === frameKey(block)) next++;
    const anchor = blocks[next];
    const anchored = anchor !== undefined && anchor.kind !== 'unsupported' && anchor.section === block.section;
    const reason: ReasonId | undefined = !anchored ? 'textFrameNoParagraph'
      : !block.textFrame ? undefined
      : anchor.kind === 'table' ? 'textFrameBeforeTable'
      : blocks.slice(first, next).some((p) => sideBorders(p as Paragraph) !== sideBorders(block)) ? 'textFrameParagraphsOther'
      : undefined;
    if (!reason) return block;
    const { textFrame: _lifted, ...inFlowParagraph } = block;
    return record(inFlowParagraph, reason);
  });
}
