// Layout choices the file states itself, so that Word, LibreOffice and our page estimator have
// nothing left to decide on their own: the document defaults of widow control, kerning and the
// spacing between scripts, the rule of every line height, the punctuation compression, the
// separators above the notes, and the paragraph that carries each section break. Each is a pass
// over the library's trees.
import type { IXmlableObject } from 'docx';
import { writerAttributes } from '../../pagination/xmlTree';
import { element, elementChildren, elementName, mapElements, registerWriterPass, type PassContext } from './writerPasses';

const attributes = (node: IXmlableObject) => writerAttributes(node) ?? {};
/** An element of attributes alone, as the library writes its own: `<w:kern w:val="0"/>`. */
const empty = (name: string, given: Record<string, string | number>): IXmlableObject => ({ [name]: { _attr: given } });
const valued = (name: string, value: string | number): IXmlableObject => empty(name, { 'w:val': value });

/** The element with `child` put before the first of its children named in `followers` (the schema's order), else last. */
function withChildBefore(node: IXmlableObject, child: IXmlableObject, followers: readonly string[]): IXmlableObject {
  const children = elementChildren(node);
  const at = children.findIndex((c) => followers.includes(elementName(c)));
  const before = at < 0 ? children.length : at;
  return element(elementName(node), [...children.slice(0, before), child, ...children.slice(before)]);
}

const hasChild = (node: IXmlableObject, name: string) => elementChildren(node).some((child) => elementName(child) === name);

/* ---------- document defaults ---------- */

// What follows each added element in its parent, by the schema's sequence.
const AFTER_AUTOSPACE = [
  'w:bidi', 'w:adjustRightInd', 'w:snapToGrid', 'w:spacing', 'w:ind', 'w:contextualSpacing', 'w:mirrorIndents',
  'w:suppressOverlap', 'w:jc', 'w:textDirection', 'w:textAlignment', 'w:textboxTightWrap', 'w:outlineLvl', 'w:divId',
  'w:cnfStyle', 'w:rPr', 'w:sectPr', 'w:pPrChange',
];
const AFTER_KERNING = [
  'w:position', 'w:sz', 'w:szCs', 'w:highlight', 'w:u', 'w:effect', 'w:bdr', 'w:shd', 'w:fitText', 'w:vertAlign',
  'w:rtl', 'w:cs', 'w:em', 'w:lang', 'w:eastAsianLayout', 'w:specVanish', 'w:oMath',
];

const AFTER_WIDOW_CONTROL = [
  'w:numPr', 'w:suppressLineNumbers', 'w:pBdr', 'w:shd', 'w:tabs', 'w:suppressAutoHyphens', 'w:kinsoku', 'w:wordWrap',
  'w:overflowPunct', 'w:topLinePunct', 'w:autoSpaceDE', 'w:autoSpaceDN', ...AFTER_AUTOSPACE,
];

// Widow and orphan control is on, as a thesis wants it: left unsaid, Word takes it as off and
// LibreOffice as on. Word kerns nothing unless asked, LibreOffice every pair unless told not to:
// `w:kern` 0 says "no kerning" to both. The automatic space between Asian and Latin text and
// digits is Word's default, written so that no reader takes another.
function statedParagraphDefaults(pPr: IXmlableObject): IXmlableObject {
  let stated = pPr;
  if (!hasChild(stated, 'w:widowControl')) stated = withChildBefore(stated, valued('w:widowControl', 1), AFTER_WIDOW_CONTROL);
  if (!hasChild(stated, 'w:autoSpaceDN')) stated = withChildBefore(stated, valued('w:autoSpaceDN', 1), AFTER_AUTOSPACE);
  if (!hasChild(stated, 'w:autoSpaceDE')) stated = withChildBefore(stated, valued('w:autoSpaceDE', 1), ['w:autoSpaceDN', ...AFTER_AUTOSPACE]);
  return stated;
}

const statedRunDefaults = (rPr: IXmlableObject): IXmlableObject =>
  hasChild(rPr, 'w:kern') ? rPr : withChildBefore(rPr, valued('w:kern', 0), AFTER_KERNING);

export function documentDefaultsPass(tree: IXmlableObject, context: PassContext): IXmlableObject {
  if (context.part !== 'styles') return tree;
  return mapElements(tree, (node) => {
    const name = elementName(node);
    if (name === 'w:style') return node;
    if (name !== 'w:rPrDefault' && name !== 'w:pPrDefault') return undefined;
    const inner = name === 'w:rPrDefault' ? 'w:rPr' : 'w:pPr';
    const own = elementChildren(node).find((child) => elementName(child) === inner) ?? element(inner, []);
    const stated = name === 'w:rPrDefault' ? statedRunDefaults(own) : statedParagraphDefaults(own);
    return element(name, [stated]);
  });
}

/* ---------- line spacing ---------- */

/**
 * A line height given without its rule is a multiple of single lines for Word and an exact
 * height for LibreOffice (a heading of 21 points set in 15): every spacing with a line states it.
 */
export function lineRulePass(tree: IXmlableObject): IXmlableObject {
  return mapElements(tree, (node) => {
    if (elementName(node) !== 'w:spacing') return undefined;
    const given = attributes(node);
    if (given['w:line'] === undefined || given['w:lineRule'] !== undefined) return node;
    return empty('w:spacing', { ...given, 'w:lineRule': 'auto' } as Record<string, string | number>);
  });
}

/* ---------- settings ---------- */

const AFTER_SPACING_CONTROL = [
  'w:printTwoOnOne', 'w:strictFirstAndLastChars', 'w:noLineBreaksAfter', 'w:noLineBreaksBefore', 'w:savePreviewPicture',
  'w:updateFields', 'w:hdrShapeDefaults', 'w:footnotePr', 'w:endnotePr', 'w:compat', 'w:docVars', 'w:rsids', 'm:mathPr',
];

/** Punctuation is never compressed: Word's default, which LibreOffice reads from this setting alone. */
export function punctuationPass(tree: IXmlableObject, context: PassContext): IXmlableObject {
  if (context.part !== 'settings' || hasChild(tree, 'w:characterSpacingControl')) return tree;
  return withChildBefore(tree, valued('w:characterSpacingControl', 'doNotCompress'), AFTER_SPACING_CONTROL);
}

/* ---------- note separators ---------- */

/**
 * The height of the separator paragraph, in twips: what LibreOffice draws above the notes of a
 * page (0.1 cm, a 0.18 mm line, 0.1 cm), which it takes from its own defaults whatever the file
 * says, so that Word's separator takes the same room.
 */
export const SEPARATOR_LINE = 125;

const SEPARATOR_KINDS = new Set(['separator', 'continuationSeparator']);

/** One paragraph with its height stated and the separator alone in it: no note mark, no space around. */
const separatorParagraph = (kind: string): IXmlableObject => element('w:p', [
  element('w:pPr', [empty('w:spacing', { 'w:before': 0, 'w:after': 0, 'w:line': SEPARATOR_LINE, 'w:lineRule': 'exact' })]),
  element('w:r', [element(`w:${kind}`, [])]),
]);

export function separatorNotesPass(tree: IXmlableObject, context: PassContext): IXmlableObject {
  if (context.part !== 'footnotes' && context.part !== 'endnotes') return tree;
  return mapElements(tree, (node) => {
    const name = elementName(node);
    if (name !== 'w:footnote' && name !== 'w:endnote') return undefined;
    const kind = String(attributes(node)['w:type'] ?? '');
    if (!SEPARATOR_KINDS.has(kind)) return node;
    return element(name, [{ _attr: attributes(node) }, separatorParagraph(kind)]);
  });
}

/* ---------- section breaks ---------- */

/** The paragraph the library adds to carry a section's properties: nothing in it but them. */
function carriedSection(node: IXmlableObject): IXmlableObject | undefined {
  if (elementName(node) !== 'w:p') return undefined;
  const [pPr, ...rest] = elementChildren(node);
  if (!pPr || rest.length > 0 || elementName(pPr) !== 'w:pPr') return undefined;
  const inside = elementChildren(pPr);
  return inside.length === 1 && elementName(inside[0]) === 'w:sectPr' ? inside[0] : undefined;
}

/** The paragraph with the section's properties last in its own properties, where the schema puts them. */
function carrying(paragraph: IXmlableObject, sectPr: IXmlableObject): IXmlableObject {
  const children = elementChildren(paragraph);
  const at = children.findIndex((child) => elementName(child) === 'w:pPr');
  if (at < 0) return element('w:p', [element('w:pPr', [sectPr]), ...children]);
  const pPr = withChildBefore(children[at], sectPr, ['w:pPrChange']);
  return element('w:p', [...children.slice(0, at), pPr, ...children.slice(at + 1)]);
}

/**
 * A carrier that must stay (a table ends the section) takes an exact line of one point, in
 * twips: Word sets a line for any paragraph, LibreOffice none for an empty one that ends a section.
 */
export const CARRIER_LINE = 20;

const hiddenCarrier = (sectPr: IXmlableObject): IXmlableObject => element('w:p', [element('w:pPr', [
  empty('w:spacing', { 'w:before': 0, 'w:after': 0, 'w:line': CARRIER_LINE, 'w:lineRule': 'exact' }),
  element('w:rPr', [valued('w:sz', 2), valued('w:szCs', 2)]),
  sectPr,
])]);

const carriesSection = (paragraph: IXmlableObject) =>
  elementChildren(paragraph).some((child) => elementName(child) === 'w:pPr' && hasChild(child, 'w:sectPr'));

/**
 * Each section break goes into the section's last paragraph when it is one, so that no reader
 * lays out a paragraph of its own for it (Word gives it a line, LibreOffice drops it).
 */
export function sectionBreakPass(tree: IXmlableObject, context: PassContext): IXmlableObject {
  if (context.part !== 'body') return tree;
  return mapElements(tree, (node) => {
    if (elementName(node) !== 'w:body') return undefined;
    const blocks: IXmlableObject[] = [];
    for (const child of elementChildren(node)) {
      const sectPr = carriedSection(child);
      if (!sectPr) {
        blocks.push(child);
        continue;
      }
      const last = blocks[blocks.length - 1];
      if (last && elementName(last) === 'w:p' && !carriesSection(last)) blocks[blocks.length - 1] = carrying(last, sectPr);
      else blocks.push(hiddenCarrier(sectPr));
    }
    return element('w:body', blocks);
  });
}

registerWriterPass(documentDefaultsPass);
registerWriterPass(lineRulePass);
registerWriterPass(punctuationPass);
registerWriterPass(separatorNotesPass);
registerWriterPass(sectionBreakPass);
