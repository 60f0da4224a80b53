// Document settings that change layout, and the compatibility mode the document is laid out in.
import type { ReasonId } from '../reasons';
import { attributeOf, childNamed, childrenNamed, contentOf, nameOf, type XmlElement } from '../xmlTree';
import { isOn, twips } from './properties';

export interface Settings {
  defaultTabStop: number;
  evenAndOddHeaders: boolean;
  /** the space after a paragraph and before the next are added, not the larger taken */
  addsParagraphSpacing: boolean;
  hyphenation: { auto: boolean; capitals: boolean };
  compatibilityMode: number;
  suppressesTopSpacing: boolean;
  feLayout: boolean;
  gutterAtTop: boolean;
  decimalSymbol: string;
  breakRules: {
    strict: boolean;
    noBreakBefore: Map<string, string>;
    noBreakAfter: Map<string, string>;
    characterSpacingControl?: string;
  };
  footnotePr?: XmlElement;
  endnotePr?: XmlElement;
  mathFont?: string;
  displayedEquationMargins?: boolean;
  /** the first document-wide setting not reproduced */
  unsupported?: ReasonId;
}

const WORD_URI = 'http://schemas.microsoft.com/office/word';
const ABSENT_MODE = 12;

const EAST_ASIAN_OPTIONS = [
  'balanceSingleByteDoubleByteWidth', 'doNotLeaveBackslashAlone', 'displayHangulFixedWidth', 'autoSpaceLikeWord95',
  'lineWrapLikeWord6', 'useWord97LineBreakRules', 'applyBreakingRules', 'doNotWrapTextWithPunct',
  'doNotUseEastAsianBreakRules', 'useAltKinsokuLineBreakRules',
];

// Options current Word lays out the same as without them.
const IGNORED_BY_CURRENT_WORD = new Set([
  'doNotUseHTMLParagraphAutoSpacing', 'suppressTopSpacing', 'useFELayout', 'noLeading', 'noExtraLineSpacing',
  'truncateFontHeightsLikeWP6', 'usePrinterMetrics', 'subFontBySize', 'adjustLineHeightInTable', 'noSpaceRaiseLower',
  'spaceForUL', 'ulTrailSpace', 'spacingInWholePoints', 'wpSpaceWidth', 'mwSmallCaps', 'useAnsiKerningPairs',
  'wrapTrailSpaces', 'doNotExpandShiftReturn', 'wpJustification', 'noTabHangInd', 'forgetLastTabAlignment',
  'doNotUseIndentAsNumberingTabStop', 'underlineTabInNumList', 'useNormalStyleForList', 'allowSpaceOfSameStyleInTable',
  'doNotSuppressIndentation', 'doNotSuppressParagraphBorders', 'swapBordersFacingPages',
  'useSingleBorderforContiguousCells', 'alignTablesRowByRow', 'layoutRawTableWidth', 'layoutTableRowsApart',
  'useWord2002TableStyleRules', 'growAutofit', 'doNotAutofitConstrainedTables', 'autofitToFirstFixedWidthCell',
  'doNotBreakConstrainedForcedTable', 'doNotVertAlignCellWithSp', 'doNotSnapToGridInCell', 'doNotBreakWrappedTables',
  'noColumnBalance', 'cachedColBalance', 'footnoteLayoutLikeWW8', 'suppressBottomSpacing', 'suppressTopSpacingWP',
  'suppressSpacingAtTopOfPage', 'suppressSpBfAfterPgBrk', 'splitPgBreakAndParaMark', ...EAST_ASIAN_OPTIONS,
  'printBodyTextBeforeHeader', 'printColBlack', 'showBreaksInFrames', 'convMailMergeEsc', 'shapeLayoutLikeWW8',
  'selectFldWithFirstOrLastChar', 'doNotVertAlignInTxbx',
]);

const KNOWN_COMPATIBILITY_SETTINGS = new Set([
  'compatibilityMode', 'overrideTableStyleFontSizeAndJustification', 'enableOpenTypeFeatures', 'doNotFlipMirrorIndents',
  'differentiateMultirowTableHeaders', 'useWord2013TrackBottomHyphenation', 'allowHyphenationAtTrackBottom',
  'allowTextAfterFloatingTableBreak',
]);

const LAID_OUT_MODES = new Set([11, 12, 14]);
// Options of the older modes the layout follows.
const LAID_OUT_IN_OLDER_MODES = new Set(['doNotUseHTMLParagraphAutoSpacing', 'suppressTopSpacing']);

function compatibilityReason(compat: XmlElement | undefined, mode: number): ReasonId | undefined {
  if (mode < 15 && !LAID_OUT_MODES.has(mode)) return 'documentCompatibilityModeWord';
  const options = contentOf(compat)
    .filter((child) => nameOf(child) !== 'w:compatSetting' && isOn(child))
    .map((child) => nameOf(child).replace(/^w:/, ''));
  const allowed = (option: string) => (mode >= 15 ? IGNORED_BY_CURRENT_WORD.has(option) : LAID_OUT_IN_OLDER_MODES.has(option));
  if (options.some((option) => !allowed(option))) return 'compatibilitySettingNotYet';
  if (options.includes('useFELayout') && options.some((option) => EAST_ASIAN_OPTIONS.includes(option))) return 'compatibilitySettingNotYet';
  const settings = childrenNamed(compat, 'w:compatSetting').map((s) => attributeOf(s, 'w:name') ?? '');
  if (settings.some((name) => !KNOWN_COMPATIBILITY_SETTINGS.has(name))) return 'compatibilitySettingNotYet';
  return undefined;
}

function perLanguage(settings: XmlElement | undefined, tag: string): Map<string, string> {
  return new Map(childrenNamed(settings, tag).map((list) => [attributeOf(list, 'w:lang') ?? '', attributeOf(list, 'w:val') ?? '']));
}

export function readSettings(settings: XmlElement | undefined): Settings {
  const on = (name: string) => isOn(childNamed(settings, name)) ?? false;
  const compat = childNamed(settings, 'w:compat');
  const modeSetting = childrenNamed(compat, 'w:compatSetting').find(
    (s) => attributeOf(s, 'w:name') === 'compatibilityMode' && attributeOf(s, 'w:uri') === WORD_URI,
  );
  const mode = Number(attributeOf(modeSetting, 'w:val') ?? ABSENT_MODE) || ABSENT_MODE;
  const compatOn = (name: string) => isOn(childNamed(compat, name)) ?? false;
  const result: Settings = {
    defaultTabStop: twips(childNamed(settings, 'w:defaultTabStop'), 'w:val') ?? 36,
    evenAndOddHeaders: on('w:evenAndOddHeaders'),
    addsParagraphSpacing: compatOn('w:doNotUseHTMLParagraphAutoSpacing'),
    hyphenation: { auto: on('w:autoHyphenation'), capitals: !on('w:doNotHyphenateCaps') },
    compatibilityMode: mode,
    // Current Word lays the first line of a page out in full whatever the option says.
    suppressesTopSpacing: mode < 15 && compatOn('w:suppressTopSpacing'),
    feLayout: compatOn('w:useFELayout'),
    gutterAtTop: on('w:gutterAtTop'),
    decimalSymbol: attributeOf(childNamed(settings, 'w:decimalSymbol'), 'w:val') || '.',
    breakRules: {
      strict: on('w:strictFirstAndLastChars'),
      noBreakBefore: perLanguage(settings, 'w:noLineBreaksBefore'),
      noBreakAfter: perLanguage(settings, 'w:noLineBreaksAfter'),
    },
  };
  const spacingControl = attributeOf(childNamed(settings, 'w:characterSpacingControl'), 'w:val');
  if (spacingControl) result.breakRules.characterSpacingControl = spacingControl;
  const footnotePr = childNamed(settings, 'w:footnotePr');
  const endnotePr = childNamed(settings, 'w:endnotePr');
  if (footnotePr) result.footnotePr = footnotePr;
  if (endnotePr) result.endnotePr = endnotePr;
  const mathPr = childNamed(settings, 'm:mathPr');
  const mathFont = attributeOf(childNamed(mathPr, 'm:mathFont'), 'm:val');
  if (mathFont) result.mathFont = mathFont;
  if (childNamed(mathPr, 'm:lMargin') || childNamed(mathPr, 'm:rMargin')) result.displayedEquationMargins = true;
  const unsupported =
    compatibilityReason(compat, mode) ??
    (on('w:linkStyles') ? 'stylesUpdatedDocumentsTemplate' : undefined);
  if (unsupported) result.unsupported = unsupported;
  return result;
}
