// Reads a story (the body, a header or footer, a note, a text box, a table cell) into blocks:
// paragraphs with resolved formatting and their items, and tables with their rows and cells.
import { ReasonRecorder, type ReasonId, type UnsupportedItem } from '../reasons';
import { attributeOf, childNamed, contentOf, descendant, nameOf, textOf, type XmlElement } from '../xmlTree';
import type {
  Block, DrawingItem, FontSlot, InlineItem, ListNumberItem, NoteReference, Paragraph, Table, TableCell, TableRow,
} from './content';
import { readVml } from '../drawings';
import { readFieldInstruction, type FieldInstruction } from './fields';
import { ListCounter, type ListInstance } from './lists';
import type { PictureSize } from './pictures';
import {
  isOn, mergeParagraphProperties, mergeRunProperties, readParagraphProperties, readRunProperties, toggle, twips,
  type RunProperties,
} from './properties';
import { applyParagraphMarks, type MarkedBlock } from './paragraphMarks';
import type { Section } from './sections';
import { frameReason, readTextFrame, recordUnplacedFrames } from './textFrames';
import type { Settings } from './settings';
import { chainList, chainProperties, readListReference, styleChain, type StyleTable } from './styles';

export type StoryKind = 'body' | 'header' | 'footer' | 'footnote' | 'endnote' | 'textBox';

export interface NoteNumbering {
  /** the number and label of the next reference to a note, or none for a reference with its own mark */
  reference(note: 'footnote' | 'endnote', section: number, customMark: boolean): { number?: number; label?: string; onEachPage?: boolean; unsupported?: ReasonId };
  /** whether the section numbers its footnotes afresh on each page */
  footnotesOnEachPage(section: number): boolean;
}

export interface ReadContext {
  styles: StyleTable;
  lists: Map<string, ListInstance>;
  counter: ListCounter;
  recorder: ReasonRecorder;
  settings: Settings;
  /** content controls whose custom XML binding remains */
  boundControls: Set<XmlElement>;
  notes: NoteNumbering;
  /** the current story's pictures by relationship id */
  pictures: Map<string, PictureSize>;
  story: StoryKind;
  section: number;
  /** fields the layout writes, counted across every story in document order */
  fieldCount: { value: number };
  /** the table style of the table being read */
  tableStyle?: string;
  /** the story is a table cell's */
  inCell?: boolean;
  /** the story is the last of its part, as the last footnote is */
  lastOfPart?: boolean;
  /** the body's sections, for hidden section breaks */
  sections?: readonly Section[];
}

const DEFAULT_FONT = 'Times New Roman';
const DEFAULT_SIZE = 10;
const REDUCED = { script: 0.65, smallCaps: 0.8 };

const reducedSize = (size: number, factor: number) => Math.ceil(2 * size * factor - 0.5) / 2;

/* ---------- Font slots ---------- */

function inRanges(code: number, ranges: readonly (readonly [number, number])[]) {
  return ranges.some(([from, to]) => code >= from && code <= to);
}

const COMPLEX_SCRIPT = [[0x0590, 0x08ff], [0x0900, 0x0dff], [0x0e00, 0x0eff], [0xfb1d, 0xfdff], [0xfe70, 0xfeff]] as const;
const EAST_ASIAN = [
  [0x1100, 0x11ff], [0x2e80, 0x2fff], [0x3000, 0x9fff], [0xa000, 0xa4cf], [0xac00, 0xd7af], [0xf900, 0xfaff],
  [0xfe30, 0xfe4f], [0xff00, 0xffef], [0x20000, 0x2ffff],
] as const;
// Punctuation shared with East Asian text that the East Asian hint draws in the East Asian font.
const HINTED_EAST_ASIAN = [[0x2018, 0x201f], [0x2026, 0x2026], [0x00b7, 0x00b7], [0x2014, 0x2015]] as const;

function slotOf(code: number, run: RunProperties): FontSlot {
  if (run.rightToLeft || run.complexScript || inRanges(code, COMPLEX_SCRIPT)) return 'complexScript';
  if (inRanges(code, EAST_ASIAN)) return 'eastAsia';
  if (run.fontHint === 'eastAsia' && inRanges(code, HINTED_EAST_ASIAN)) return 'eastAsia';
  return code < 0x80 ? 'ascii' : 'highAnsi';
}

function fontOf(slot: FontSlot, run: RunProperties): string {
  switch (slot) {
    case 'ascii': return run.font ?? DEFAULT_FONT;
    case 'highAnsi': return run.highAnsiFont ?? run.font ?? DEFAULT_FONT;
    case 'eastAsia': return run.eastAsiaFont ?? run.font ?? DEFAULT_FONT;
    case 'complexScript': return run.complexScriptFont ?? DEFAULT_FONT;
  }
}

/** The text items of a run's text: one per stretch of one font slot, with the run's derived sizes. */
function textItems(text: string, run: RunProperties): InlineItem[] {
  const items: InlineItem[] = [];
  const shown = run.allCaps ? text.toUpperCase() : text;
  const push = (part: string, slot: FontSlot, smallCapital: boolean) => {
    const complex = slot === 'complexScript';
    const fullSize = (complex ? run.complexScriptSize : undefined) ?? run.size ?? DEFAULT_SIZE;
    let size = fullSize;
    if (run.verticalAlign === 'superscript' || run.verticalAlign === 'subscript') size = reducedSize(size, REDUCED.script);
    if (smallCapital) size = reducedSize(size, REDUCED.smallCaps);
    const last = items[items.length - 1];
    if (last?.kind === 'text' && last.slot === slot && last.size === size) {
      last.text += smallCapital ? part.toUpperCase() : part;
      return;
    }
    items.push({
      kind: 'text', text: smallCapital ? part.toUpperCase() : part, slot, font: fontOf(slot, run), size, lineSize: fullSize,
      bold: (complex ? run.complexScriptBold : run.bold) ?? false, italic: (complex ? run.complexScriptItalic : run.italic) ?? false, run,
    });
  };
  // Stretches of one slot and case go in whole: adding a long text a character at a time would
  // hold it as a chain of one-character pieces, many times its size, for as long as the model lives.
  let start = 0;
  let end = 0;
  let stretchSlot: FontSlot | undefined;
  let stretchSmall = false;
  for (const char of shown) {
    const slot = slotOf(char.codePointAt(0) ?? 0, run);
    const smallCapital = !!run.smallCaps && !run.allCaps && char !== char.toUpperCase();
    if (stretchSlot !== undefined && (stretchSlot !== slot || stretchSmall !== smallCapital)) {
      push(shown.slice(start, end), stretchSlot, stretchSmall);
      start = end;
    }
    stretchSlot = slot;
    stretchSmall = smallCapital;
    end += char.length;
  }
  if (stretchSlot !== undefined) push(shown.slice(start, end), stretchSlot, stretchSmall);
  return items;
}

/* ---------- Paragraph content ---------- */

interface OpenField {
  instruction: string;
  separated: boolean;
  /** the layout writes this field's result itself, so the saved one is left out */
  replacesResult: boolean;
  field?: FieldInstruction;
}

const KEEPS_RESULT_IN_HEADERS = new Set(['PAGE', 'SECTION', 'DATE', 'TIME']);

class ParagraphReader {
  readonly items: InlineItem[] = [];
  readonly reasons: { id: ReasonId; noGuess?: boolean }[] = [];
  private readonly fields: OpenField[] = [];

  constructor(private readonly ctx: ReadContext, private readonly baseRun: RunProperties) {}

  private get inResultOfReplaced() {
    return this.fields.some((f) => f.separated && f.replacesResult);
  }

  private emit(item: InlineItem) {
    if (!this.inResultOfReplaced) this.items.push(item);
  }

  reason(id: ReasonId, noGuess = false) {
    if (!this.reasons.some((r) => r.id === id)) this.reasons.push({ id, noGuess });
  }

  private decide(open: OpenField, run: RunProperties) {
    const field = readFieldInstruction(open.instruction);
    if (!field) return;
    const inHeader = this.ctx.story === 'header' || this.ctx.story === 'footer';
    if (inHeader && KEEPS_RESULT_IN_HEADERS.has(field.type)) return;
    if (field.type === 'DATE' || field.type === 'TIME') {
      this.reason('dateTimeWordWrites');
      return;
    }
    open.field = field;
    open.replacesResult = true;
    this.emit({ kind: 'field', ...field, index: ++this.ctx.fieldCount.value, run });
  }

  private fieldChar(element: XmlElement, run: RunProperties) {
    const type = attributeOf(element, 'w:fldCharType');
    if (type === 'begin') this.fields.push({ instruction: '', separated: false, replacesResult: false });
    const open = this.fields[this.fields.length - 1];
    if (!open) return;
    if (type === 'separate' && !open.separated) {
      this.decide(open, run);
      open.separated = true;
    } else if (type === 'end') {
      if (!open.separated) this.decide(open, run);
      this.fields.pop();
    }
  }

  readRun(r: XmlElement) {
    const styles = this.ctx.styles;
    const own = childNamed(r, 'w:rPr');
    const characterStyle = attributeOf(childNamed(own, 'w:rStyle'), 'w:val') ?? styles.defaultCharacterStyle;
    const run = mergeRunProperties(this.baseRun, chainProperties(styleChain(styles, characterStyle)).run, readRunProperties(own, styles.theme));
    for (const child of contentOf(r)) this.readRunChild(child, run);
  }

  private readRunChild(child: XmlElement, run: RunProperties) {
    const name = nameOf(child);
    const open = this.fields[this.fields.length - 1];
    if (name === 'w:fldChar') return this.fieldChar(child, run);
    if (name === 'w:instrText' || name === 'w:delInstrText') {
      if (open && !open.separated) open.instruction += textOf(child);
      return;
    }
    if (open && !open.separated) return;
    if (name === 'w:footnoteReference' || name === 'w:endnoteReference') return this.noteReference(child, run);
    if (run.hidden) return;
    switch (name) {
      case 'w:t': textItems(textOf(child), run).forEach((item) => this.emit(item)); break;
      case 'w:tab': case 'w:ptab': this.emit({ kind: 'tab', run }); break;
      case 'w:footnoteRef': case 'w:endnoteRef': this.emit({ kind: 'noteMark', run }); break;
      case 'w:br': {
        const type = attributeOf(child, 'w:type');
        this.emit({ kind: 'break', type: type === 'page' || type === 'column' ? type : 'line', run });
        break;
      }
      case 'w:cr': this.emit({ kind: 'break', type: 'line', run }); break;
      case 'w:noBreakHyphen': textItems('\u2011', run).forEach((item) => this.emit(item)); break;
      case 'w:softHyphen': textItems('\u00ad', run).forEach((item) => this.emit(item)); break;
      case 'w:sym': this.symbol(child, run); break;
      case 'w:drawing': this.emit(readDrawing(child, this.ctx)); break;
      case 'w:pict': case 'w:object': this.vml(child); break;
      case 'w:ruby': this.emit({ kind: 'ruby', element: child, run }); break;
      case 'mc:AlternateContent': {
        const choice = childNamed(child, 'mc:Choice') ?? childNamed(child, 'mc:Fallback');
        contentOf(choice).forEach((c) => this.readRunChild(c, run));
        break;
      }
    }
  }

  /** A VML picture or shape, or an embedded object, in its line as a box of its size. */
  private vml(element: XmlElement) {
    const reasons: ReasonId[] = [];
    const box = readVml(element, { story: this.ctx.story, compatibilityMode: this.ctx.settings.compatibilityMode }, reasons);
    reasons.forEach((id) => this.reason(id));
    if (box) this.emit({ kind: 'drawing', inline: true, width: box.width, height: box.height, element });
  }

  private symbol(sym: XmlElement, run: RunProperties) {
    const code = attributeOf(sym, 'w:char') ?? '';
    if (!/^[0-9a-fA-F]{4}$/.test(code)) return this.reason('symbolCharacterIsntFour');
    const font = attributeOf(sym, 'w:font');
    const symbolRun = font ? { ...run, font, highAnsiFont: font, eastAsiaFont: font, complexScriptFont: font } : run;
    textItems(String.fromCharCode(parseInt(code, 16)), symbolRun).forEach((item) => this.emit(item));
  }

  private noteReference(child: XmlElement, run: RunProperties) {
    const note = nameOf(child) === 'w:footnoteReference' ? 'footnote' : 'endnote';
    const customMark = toggle(attributeOf(child, 'w:customMarkFollows')) ?? false;
    if (run.hidden) {
      if (customMark) this.reason('footnoteEndnoteReferenceMark');
      return;
    }
    const numbered = this.ctx.notes.reference(note, this.ctx.section, customMark);
    if (numbered.unsupported) this.reason(numbered.unsupported);
    const item: NoteReference = { kind: 'noteReference', note, id: attributeOf(child, 'w:id') ?? '', run };
    if (numbered.number !== undefined) item.number = numbered.number;
    if (numbered.label !== undefined) item.label = numbered.label;
    if (numbered.onEachPage) item.numberedOnEachPage = true;
    this.emit(item);
  }

  /** Deleted runs show nothing, but some of what they held still counts in Word's layout. */
  private deleted(deletion: XmlElement) {
    const held = contentOf(deletion).flatMap((r) => contentOf(r));
    if (held.some((c) => nameOf(c) === 'w:fldChar' || nameOf(c) === 'w:delInstrText')) this.reason('fieldPartlyDeletedTracked');
    const references = held.filter((c) => nameOf(c) === 'w:footnoteReference' || nameOf(c) === 'w:endnoteReference');
    if (references.some((r) => toggle(attributeOf(r, 'w:customMarkFollows')))) this.reason('deletedFootnoteEndnoteReference');
    else if (references.some((r) => nameOf(r) === 'w:footnoteReference') && this.ctx.notes.footnotesOnEachPage(this.ctx.section)) {
      this.reason('deletedFootnoteReferenceSection');
    }
  }

  readInline(elements: readonly XmlElement[]) {
    for (const child of elements) {
      switch (nameOf(child)) {
        case 'w:r': this.readRun(child); break;
        case 'w:hyperlink': case 'w:ins': case 'w:moveTo': case 'w:smartTag': case 'w:customXml': case 'w:dir': case 'w:bdo':
          this.readInline(contentOf(child));
          break;
        case 'w:del': case 'w:moveFrom': this.deleted(child); break;
        case 'w:sdt':
          if (this.ctx.boundControls.has(child)) this.reason('contentControlWordFills', true);
          this.readInline(contentOf(childNamed(child, 'w:sdtContent')));
          break;
        case 'w:fldSimple': this.simpleField(child); break;
        case 'w:bookmarkStart': this.emit({ kind: 'bookmark', name: attributeOf(child, 'w:name') ?? '' }); break;
        case 'm:oMath': case 'm:oMathPara': this.equation(child); break;
        case 'w:subDoc': this.reason('subdocument'); break;
      }
    }
  }

  private simpleField(child: XmlElement) {
    const open: OpenField = { instruction: attributeOf(child, 'w:instr') ?? '', separated: false, replacesResult: false };
    this.fields.push(open);
    this.decide(open, this.baseRun);
    open.separated = true;
    this.readInline(contentOf(child));
    this.fields.pop();
  }

  private equation(element: XmlElement) {
    const font = this.ctx.settings.mathFont;
    if (font && font !== 'Cambria Math') this.reason('equationMathsFontOther');
    if (nameOf(element) === 'm:oMathPara' && this.ctx.settings.displayedEquationMargins) this.reason('equationDisplayedDocumentMaths');
    this.emit({ kind: 'equation', element });
  }
}

const EMU_PER_POINT = 12700;

function readDrawing(drawing: XmlElement, ctx: ReadContext): DrawingItem {
  const inline = childNamed(drawing, 'wp:inline');
  const frame = inline ?? childNamed(drawing, 'wp:anchor');
  const extent = childNamed(frame, 'wp:extent');
  const item: DrawingItem = { kind: 'drawing', inline: !!inline, element: frame ?? drawing };
  const cx = Number(attributeOf(extent, 'cx'));
  const cy = Number(attributeOf(extent, 'cy'));
  if (Number.isFinite(cx) && extent) item.width = cx / EMU_PER_POINT;
  if (Number.isFinite(cy) && extent) item.height = cy / EMU_PER_POINT;
  const blip = frame && descendant(frame, 'a:blip');
  const picture = blip && ctx.pictures.get(attributeOf(blip, 'r:embed') ?? '');
  if (picture) item.picture = picture;
  const textBox = frame && descendant(frame, 'w:txbxContent');
  if (textBox) item.textBox = readBlocks(contentOf(textBox), { ...ctx, story: 'textBox', inCell: false });
  return item;
}

/* ---------- Paragraphs ---------- */

function listOf(pPr: XmlElement | undefined, styleId: string | undefined, ctx: ReadContext) {
  const chain = styleChain(ctx.styles, styleId);
  const own = readListReference(childNamed(pPr, 'w:numPr'));
  const fromStyle = chainList(chain);
  const numId = own?.numId ?? fromStyle?.numId;
  if (numId === undefined || numId === '0') return undefined;
  const instance = ctx.lists.get(numId);
  if (!instance) return undefined;
  const byStyle = instance.levels.findIndex((level) => level?.paragraphStyle !== undefined && level.paragraphStyle === styleId);
  const level = own?.level ?? fromStyle?.level ?? (byStyle >= 0 ? byStyle : 0);
  return { instance, level };
}

// A widowControl set nowhere stays absent, which the layout takes as off: Word shows such a file so.
// A style id the styles part does not define stands for the default paragraph style, as in Word.
function readParagraph(p: XmlElement, ctx: ReadContext): Paragraph | UnsupportedItem {
  const { styles } = ctx;
  const pPr = childNamed(p, 'w:pPr');
  const ownStyle = attributeOf(childNamed(pPr, 'w:pStyle'), 'w:val');
  const styleId = ownStyle !== undefined && styles.styles.has(ownStyle) ? ownStyle : styles.defaultParagraphStyle;
  const styleChainOf = styleChain(styles, styleId);
  const chain = chainProperties(styleChainOf);
  const table = ctx.tableStyle ? chainProperties(styleChain(styles, ctx.tableStyle)) : undefined;
  const list = listOf(pPr, styleId, ctx);
  const level = list?.instance.levels[list.level];
  const properties = mergeParagraphProperties(styles.paragraphDefaults, table?.paragraph, chain.paragraph, level?.paragraph, readParagraphProperties(pPr));
  const baseRun = mergeRunProperties(styles.runDefaults, table?.run, chain.run);
  const mark = mergeRunProperties(baseRun, readRunProperties(childNamed(pPr, 'w:rPr'), styles.theme));
  const reader = new ParagraphReader(ctx, baseRun);
  reader.readInline(contentOf(p));
  const paragraph: Paragraph = { kind: 'paragraph', section: ctx.section, properties, mark, content: reader.items };
  if (styleId !== undefined) paragraph.style = styleId;
  const styleFrame = styleChainOf.find((s) => s.frame)?.frame;
  const frame = childNamed(pPr, 'w:framePr') ?? styleFrame;
  if (frame) paragraph.frame = frame;
  const frameNotFollowed = frameReason(pPr, styleFrame, { story: ctx.story, inCell: ctx.inCell ?? false });
  if (frameNotFollowed) reader.reason(frameNotFollowed);
  const lifted = frame && !frameNotFollowed ? readTextFrame(frame) : undefined;
  if (lifted) paragraph.textFrame = lifted;
  if (list && level) {
    const number = ctx.counter.next(list.instance, list.level);
    if (number) {
      const item: ListNumberItem = { numId: list.instance.numId, text: number.text, level: number.level, run: mergeRunProperties(mark, level.run) };
      paragraph.list = item;
      if (number.unsupported) reader.reason(number.unsupported);
    }
  }
  if (childNamed(pPr, 'w:sectPr')) paragraph.endsSection = true;
  let result: Paragraph | UnsupportedItem = paragraph;
  for (const { id, noGuess } of reader.reasons) {
    if (result.kind === 'unsupported') break;
    result = ctx.recorder.record(result, id, { noGuess });
  }
  return result;
}

/* ---------- Tables ---------- */

function readCell(tc: XmlElement, ctx: ReadContext): TableCell {
  const tcPr = childNamed(tc, 'w:tcPr');
  const width = childNamed(tcPr, 'w:tcW');
  const merge = childNamed(tcPr, 'w:vMerge');
  const cell: TableCell = {
    gridSpan: Number(attributeOf(childNamed(tcPr, 'w:gridSpan'), 'w:val') ?? 1) || 1,
    blocks: readBlocks(contentOf(tc).filter((c) => nameOf(c) !== 'w:tcPr'), ctx),
    element: tc,
  };
  if (width && (attributeOf(width, 'w:type') ?? 'dxa') === 'dxa') cell.width = twips(width, 'w:w');
  if (merge) cell.verticalMerge = attributeOf(merge, 'w:val') === 'restart' ? 'restart' : 'continue';
  return cell;
}

function readRow(tr: XmlElement, ctx: ReadContext): TableRow | undefined {
  const trPr = childNamed(tr, 'w:trPr');
  if (childNamed(trPr, 'w:del')) return undefined;
  const height = childNamed(trPr, 'w:trHeight');
  const row: TableRow = {
    header: isOn(childNamed(trPr, 'w:tblHeader')) ?? false,
    cantSplit: isOn(childNamed(trPr, 'w:cantSplit')) ?? false,
    cells: contentOf(tr).flatMap((child) => {
      if (nameOf(child) === 'w:tc') return [readCell(child, ctx)];
      if (nameOf(child) === 'w:sdt') return contentOf(childNamed(child, 'w:sdtContent')).filter((c) => nameOf(c) === 'w:tc').map((c) => readCell(c, ctx));
      return [];
    }),
  };
  const value = twips(height, 'w:val');
  if (value !== undefined) {
    const rule = attributeOf(height, 'w:hRule');
    row.height = { value, rule: rule === 'exact' || rule === 'auto' ? rule : 'atLeast' };
  }
  return row;
}

function readTable(tbl: XmlElement, ctx: ReadContext): Table | UnsupportedItem {
  const tblPr = childNamed(tbl, 'w:tblPr');
  const style = attributeOf(childNamed(tblPr, 'w:tblStyle'), 'w:val') ?? ctx.styles.defaultTableStyle;
  const inner = { ...ctx, tableStyle: style, inCell: true };
  const table: Table = {
    kind: 'table',
    section: ctx.section,
    grid: contentOf(childNamed(tbl, 'w:tblGrid')).map((col) => twips(col, 'w:w') ?? 0),
    rows: contentOf(tbl).flatMap((child) => (nameOf(child) === 'w:tr' ? [readRow(child, inner)].filter((r): r is TableRow => !!r) : [])),
    element: tbl,
  };
  if (style !== undefined) table.style = style;
  const width = childNamed(tblPr, 'w:tblW');
  if (width) table.width = { value: Number(attributeOf(width, 'w:w') ?? 0), type: attributeOf(width, 'w:type') ?? 'dxa' };
  if (table.grid.length > 63 && !table.rows.some((row) => row.cells.some((cell) => cell.width !== undefined))) {
    return ctx.recorder.record(table, 'tableGivenNoWidths');
  }
  // A reason that ended the pass inside a cell ends it at the table; one the cell's text goes on
  // with is recorded where the table starts.
  const inCells = table.rows.flatMap((row) => row.cells.flatMap((cell) => cell.blocks));
  const stopped = inCells.find((b) => b.kind === 'unsupported');
  if (stopped) return stopped;
  const approximated = inCells.find((b) => b.kind !== 'unsupported' && b.unsupported);
  if (approximated && approximated.kind !== 'unsupported') table.unsupported ??= approximated.unsupported;
  return table;
}

/* ---------- Blocks ---------- */

/** The blocks of a story's elements; reading stops once a reason has ended the pass. */
export function readBlocks(elements: readonly XmlElement[], ctx: ReadContext): Block[] {
  const record = (paragraph: Paragraph, id: ReasonId) => ctx.recorder.record(paragraph, id);
  const blocks = applyParagraphMarks(readElements(elements, ctx), {
    story: ctx.story, inCell: ctx.inCell ?? false, lastOfPart: ctx.lastOfPart ?? false, sections: ctx.sections ?? [], record,
  });
  return recordUnplacedFrames(blocks, record);
}

const markDeleted = (p: XmlElement) => !!childNamed(childNamed(childNamed(p, 'w:pPr'), 'w:rPr'), 'w:del');

// Elements that hold blocks of a story, and so are something after a content control.
const BLOCK_ELEMENTS = new Set(['w:p', 'w:tbl', 'w:sdt', 'w:customXml', 'w:ins', 'w:moveTo', 'w:altChunk']);

/**
 * Word treats a hidden or deleted mark on a content control's last paragraph otherwise when
 * nothing follows the control, when a control bound to custom XML follows, or when it is nested.
 */
function controlEndReason(entry: MarkedBlock | undefined, following: readonly XmlElement[], nested: boolean, ctx: ReadContext): ReasonId | undefined {
  if (!entry || entry.block.kind !== 'paragraph' || (!entry.hidden && !entry.deleted)) return undefined;
  const next = following.find((element) => BLOCK_ELEMENTS.has(nameOf(element)));
  if (!nested && next && !(nameOf(next) === 'w:sdt' && ctx.boundControls.has(next))) return undefined;
  return entry.deleted ? 'deletedParagraphMarkEnd' : 'hiddenParagraphMarkEnd';
}

function readElements(elements: readonly XmlElement[], ctx: ReadContext, inControl = false): MarkedBlock[] {
  const blocks: MarkedBlock[] = [];
  const plain = (block: Block): MarkedBlock => ({ block, hidden: false, deleted: false });
  for (const [index, element] of elements.entries()) {
    if (ctx.recorder.stopped) break;
    switch (nameOf(element)) {
      case 'w:p': {
        const paragraph = readParagraph(element, ctx);
        const shown = paragraph.kind === 'paragraph';
        blocks.push({ block: paragraph, hidden: shown && !!paragraph.mark.hidden, deleted: shown && markDeleted(element) });
        if (paragraph.kind === 'paragraph' && paragraph.endsSection && ctx.story === 'body') ctx.section++;
        break;
      }
      case 'w:tbl': blocks.push(plain(readTable(element, ctx))); break;
      case 'w:sdt': {
        const inner = readElements(contentOf(childNamed(element, 'w:sdtContent')), ctx, true);
        const last = inner[inner.length - 1];
        const endReason = controlEndReason(last, elements.slice(index + 1), inControl, ctx);
        if (endReason && last.block.kind === 'paragraph') inner[inner.length - 1] = { ...last, block: ctx.recorder.record(last.block, endReason) };
        const [first] = inner;
        if (ctx.boundControls.has(element) && first && first.block.kind !== 'unsupported') {
          blocks.push({ ...first, block: ctx.recorder.record(first.block, 'contentControlWordFills', { noGuess: true }) });
          if (ctx.recorder.stopped) break;
          blocks.push(...inner.slice(1));
        } else blocks.push(...inner);
        break;
      }
      case 'w:customXml': case 'w:ins': case 'w:moveTo':
        blocks.push(...readElements(contentOf(element), ctx, inControl));
        break;
      case 'w:altChunk': {
        const marker: Paragraph = { kind: 'paragraph', section: ctx.section, properties: {}, mark: {}, content: [] };
        blocks.push(plain(ctx.recorder.record(marker, 'importedDocument', { noGuess: true })));
        break;
      }
    }
  }
  return blocks;
}
