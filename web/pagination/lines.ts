// Breaks one paragraph of the document model into lines the way Word does, and gives each line its
// height and the markers placed on it; also the smallest and largest widths for autofit tables.
import { layoutEquation } from './equations/layoutEquation';
import type { MathFont } from './equations/mathFont';
import type { FontRequest, Measurer } from './metrics/measurer';
import type { FieldItem, InlineItem, NoteReference, Paragraph, TextItem } from './model/content';
import type { RunProperties, TabStop } from './model/properties';
import type { ReasonId } from './reasons';
import { textOf, contentOf, type XmlElement } from './xmlTree';

export const TOLERANCE = 0.01;
const SQUEEZE_LIMIT = 0.25;
const SQUEEZE_WEIGHT = 2.015;
const SPACES = new Set([' ', '\u2002', '\u2003', '\u2005', '\u3000']);
const HYPHENS = new Set(['-', '‐', '–', '—']);
const NO_BREAK = new Set(['\u00a0', '\u202f', '\u2007', '\u2060', '\ufeff']);

/** Characters that may not start or end a line, per language, as Word's standard lists give them. */
export const KINSOKU: Record<string, { notStart: string; notEnd: string }> = {
  ja: {
    notStart: '!%),.:;?]}¢°’”‰′″℃、。々〉》」』】〕゛゜ゝゞ・ヽヾ！％），．：；？］｝｡｣､･ﾞﾟ￠',
    notEnd: '$([\\{£¥‘“〈《「『【〔＄（［｛｢￡￥',
  },
  'zh-hans': {
    notStart: '!%),.:;?]}¢°·ˇˉ―‖’”…‰′″›℃∶、。〃〉》」』】〕〗〞︶︺︾﹀﹄﹚﹜﹞！＂％＇），．：；？］｀｜｝～￠',
    notEnd: '$([{£¥·‘“〈《「『【〔〖〝﹙﹛﹝＄（．［｛￡￥',
  },
  'zh-hant': {
    notStart: '!),.:;?]}¢·’”•‥…‧′﹏﹐﹑﹒﹔﹕﹖﹗﹚﹜﹞！），．：；？］｝｜、。〉》」』】〕〞︰︱︳︴︶︸︺︼︾﹀﹂﹄､',
    notEnd: '([{£¥‘“‵〈《「『【〔〝﹙﹛﹝（｛',
  },
};
const STRICT_JAPANESE = 'ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶー';

export function kinsokuLanguage(tag: string | undefined): string | undefined {
  const lower = (tag ?? '').toLowerCase();
  if (lower.startsWith('ja')) return 'ja';
  if (/^zh-(tw|hk|mo|hant)/.test(lower)) return 'zh-hant';
  if (lower.startsWith('zh')) return 'zh-hans';
  return undefined;
}

export interface Span {
  start: number;
  end: number;
}

/** The width of every line: one number (indents applied inside), or per line a width or a span. */
export type Room = number | ((line: number) => number | Span);

export interface LineContext {
  /** the text a field shows in this pass */
  fieldText(field: FieldItem): string;
  /** the number a note reference shows, when the model gives none */
  noteText?(reference: NoteReference): string;
  defaultTabStop: number;
  mathFont?: MathFont;
  /** the section's document grid line pitch */
  linePitch?: number;
  autoHyphenation?: boolean;
  /** false when capital words are kept whole */
  hyphenateCapitals?: boolean;
  compatibilityMode?: number;
  strictJapanese?: boolean;
  /** a grid of characters: the space added to each character, and with `pitch` the cells characters snap to */
  characterGrid?: { space: number; pitch?: number };
  /** the document lays East Asian text out as Word 2003 did */
  feLayout?: boolean;
  /** a font's average character width in points, where it is known */
  averageWidth?(request: FontRequest): number | undefined;
  decimalSymbol?: string;
}

export interface Line {
  height: number;
  /** part of the height below the text: multiple spacing's extra, or half the rounding to a grid */
  spacingBelow?: number;
  belowOnGrid?: boolean;
  /** bookmark names and "field n" keys placed on the line */
  markers: readonly string[];
  notes: readonly NoteReference[];
  breakAfter?: 'page' | 'column';
  text: string;
  /** from the line's start to the end of its last word */
  textWidth: number;
  start: number;
  reasons: readonly ReasonId[];
}

// Most lines have no markers, notes or reasons: they share one empty list, since a long
// document's lines are kept for every pass of its layout.
const NONE: readonly never[] = Object.freeze([]);
const listOrNone = <T>(list: readonly T[]): readonly T[] => (list.length ? list : NONE);

/* ---------- tokens ---------- */

interface Piece {
  text: string;
  request: FontRequest;
  raise: number;
  width: number;
  /** width added to the measured text: grid cells, spacing between East Asian and Latin text */
  extra?: number;
}

type Token =
  | { kind: 'word'; pieces: Piece[]; width: number; hyphens: number[]; language?: string }
  | { kind: 'space'; pieces: Piece[]; width: number; ordinary: number; rightToLeft?: boolean }
  | { kind: 'tab'; request: FontRequest }
  | { kind: 'box'; width: number; height: number; descent: number; request?: FontRequest; reason?: ReasonId }
  | { kind: 'marker'; name: string }
  | { kind: 'note'; reference: NoteReference; piece: Piece }
  | { kind: 'break'; type: 'line' | 'page' | 'column' };

const reduced = (size: number, factor: number) => Math.ceil(2 * size * factor - 0.5) / 2;

export function requestOf(run: RunProperties, size = run.size ?? 10, font = run.font): FontRequest {
  const request: FontRequest = { font, size, bold: !!run.bold, italic: !!run.italic };
  if (run.characterSpacing) request.characterSpacing = run.characterSpacing;
  if (run.scale !== undefined && run.scale !== 100) request.scale = run.scale;
  // A threshold of 0 is how a file turns kerning off below a style that kerns.
  if (run.kerning) request.kerning = run.kerning;
  if (run.ligatures && run.ligatures !== 'none') request.ligatures = run.ligatures;
  return request;
}

function textRequest(item: TextItem): FontRequest {
  const request = requestOf(item.run, item.size, item.font);
  request.bold = item.bold;
  request.italic = item.italic;
  if (item.lineSize !== item.size) request.lineSize = item.lineSize;
  return request;
}

function scriptRequest(run: RunProperties): FontRequest {
  const size = run.size ?? 10;
  const raised = run.verticalAlign === 'superscript' || run.verticalAlign === 'subscript';
  const request = requestOf(run, raised ? reduced(size, 0.65) : size);
  if (raised) request.lineSize = size;
  return request;
}

/** Break opportunities inside a text: only looked for in text that may have them. */
function needsOpportunities(text: string): boolean {
  for (const ch of text) if (ch.codePointAt(0)! > 0x2ff || HYPHENS.has(ch)) return true;
  return false;
}

const isJoiner = (code: number) =>
  code === 0x200d || (code >= 0xfe00 && code <= 0xfe0f) || (code >= 0x1f3fb && code <= 0x1f3ff) || (code >= 0xe0020 && code <= 0xe007f)
  || /\p{M}/u.test(String.fromCodePoint(code));
const isIdeographic = (ch: string) => /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}\u3000-\u303f\uff00-\uffef]/u.test(ch);
/** Letters of the scripts written right to left. */
const isRightToLeft = (ch: string | undefined) => ch !== undefined && /[\u0590-\u05ff\u0600-\u06ff\u0700-\u074f\u0750-\u077f\u0780-\u07bf\u07c0-\u07ff\u08a0-\u08ff\ufb1d-\ufdff\ufe70-\ufeff]/u.test(ch);
/** East Asian punctuation and full-width forms, which take no extra space beside Latin text. */
const isEastAsianPunctuation = (ch: string) => /[\u3000-\u303f\uff00-\uffef]/u.test(ch);
const isLatinLetter = (ch: string) => /\p{Script=Latin}/u.test(ch);
const isOtherLetter = (ch: string) => /\p{L}/u.test(ch) && !isLatinLetter(ch) && !isIdeographic(ch);

function breaksBetween(first: string, second: string, language: string | undefined, ctx: LineContext): boolean {
  const a = first.codePointAt(0)!;
  const b = second.codePointAt(0)!;
  if (isJoiner(b) || a === 0x200d || NO_BREAK.has(first) || NO_BREAK.has(second)) return false;
  let opportunity = a === 0x200b || (HYPHENS.has(first) && !/\d/.test(second) && second !== '-');
  if (!opportunity && (ctx.compatibilityMode ?? 15) >= 14 && (isIdeographic(first) || isIdeographic(second))) opportunity = true;
  if (!opportunity) return false;
  const rules = KINSOKU[language ?? ''];
  if (rules) {
    const notStart = rules.notStart + (language === 'ja' && ctx.strictJapanese ? STRICT_JAPANESE : '');
    if (notStart.includes(second) || rules.notEnd.includes(first)) return false;
  }
  return true;
}

class Tokenizer {
  readonly tokens: Token[] = [];
  private word: Extract<Token, { kind: 'word' }> | undefined;

  private readonly gridRequests = new WeakMap<FontRequest, FontRequest>();

  constructor(private readonly measurer: Measurer, private readonly ctx: LineContext, private readonly reasons: Set<ReasonId>,
    private readonly paragraph: Paragraph['properties'] = {}) {}

  // Most of a paragraph's pieces are single spaces in a few fonts.
  private readonly spaceWidths = new Map<FontRequest, number>();

  private widthOf(text: string, request: FontRequest): number {
    if (text !== ' ') return this.measurer.measureWidth(text, request);
    let width = this.spaceWidths.get(request);
    if (width === undefined) this.spaceWidths.set(request, (width = this.measurer.measureWidth(text, request)));
    return width;
  }

  private piece(text: string, request: FontRequest, raise = 0, extra = 0): Piece {
    const piece: Piece = { text, request, raise, width: this.widthOf(text, request) + extra };
    if (extra) piece.extra = extra;
    return piece;
  }

  /** Text on a grid of characters takes the grid's space after every character. */
  private onGrid(request: FontRequest, snaps: boolean): FontRequest {
    const grid = this.ctx.characterGrid;
    if (!grid || !snaps) return request;
    if (request.ligatures) this.reasons.add('ligaturesDocumentGridCharacters');
    if (!grid.space) return request;
    let found = this.gridRequests.get(request);
    if (!found) this.gridRequests.set(request, (found = { ...request, characterSpacing: (request.characterSpacing ?? 0) + grid.space }));
    return found;
  }

  /**
   * Width added after each character: on a grid that snaps to characters, an East Asian character
   * fills whole cells; with Word 2003's East Asian layout, half an average character where East
   * Asian text meets Latin letters or digits.
   */
  private extras(chars: string[], request: FontRequest, snaps: boolean): number[] {
    const extras = chars.map(() => 0);
    const pitch = snaps ? this.ctx.characterGrid?.pitch : undefined;
    if (pitch) {
      chars.forEach((ch, i) => {
        if (!isIdeographic(ch)) return;
        const width = this.measurer.measureWidth(ch, request);
        extras[i] += Math.max(1, Math.ceil(width / pitch - 1e-9)) * pitch - width;
      });
      // A run of other characters is rounded up to whole cells from its start.
      let start = -1;
      chars.forEach((ch, i) => {
        if (!isIdeographic(ch) && start < 0) start = i;
        if (start >= 0 && (i === chars.length - 1 || isIdeographic(chars[i + 1]))) {
          const width = this.measurer.measureWidth(chars.slice(start, i + 1).join(''), request);
          extras[i] += Math.ceil(width / pitch - 1e-9) * pitch - width;
          start = -1;
        }
      });
    }
    if (!this.ctx.feLayout) return extras;
    const letters = this.paragraph.autoSpaceDE !== false;
    const digits = this.paragraph.autoSpaceDN !== false;
    for (let i = 0; i + 1 < chars.length; i++) {
      const [a, b] = [chars[i], chars[i + 1]];
      const eastAsian = isIdeographic(a) ? b : isIdeographic(b) ? a : undefined;
      if (eastAsian === undefined || isIdeographic(eastAsian)) continue;
      const pairs = (letters && isLatinLetter(eastAsian)) || (digits && /\d/.test(eastAsian));
      if (!pairs) {
        if (isOtherLetter(eastAsian)) this.reasons.add('eastAsianTextBeside');
        continue;
      }
      if (isEastAsianPunctuation(isIdeographic(a) ? a : b)) {
        this.reasons.add('eastAsianTextBeside');
        continue;
      }
      const average = this.ctx.averageWidth?.(request);
      if (average === undefined) this.reasons.add('eastAsianTextBesideLatin');
      else extras[i] += average / 2;
    }
    return extras;
  }

  private check(text: string, request: FontRequest) {
    const font = this.measurer.unknownFont(request, text);
    if (font) this.reasons.add(font === true ? 'fontNotWidthTables' : font);
    else if (this.measurer.unknownCharacter(text, request) !== undefined) this.reasons.add('characterWidthFontIsnt');
    const shaping = this.measurer.unknownShaping(text, request);
    if (shaping) this.reasons.add(shaping);
  }

  endWord() {
    this.word = undefined;
  }

  private addToWord(text: string, request: FontRequest, raise: number, language: string | undefined, extra: number) {
    if (!this.word) {
      this.word = { kind: 'word', pieces: [], width: 0, hyphens: [], language };
      this.tokens.push(this.word);
    }
    const last = this.word.pieces[this.word.pieces.length - 1];
    if (last && last.request === request && last.raise === raise) {
      last.text += text;
      if (extra) last.extra = (last.extra ?? 0) + extra;
      last.width = this.measurer.measureWidth(last.text, request) + (last.extra ?? 0);
    } else this.word.pieces.push(this.piece(text, request, raise, extra));
    this.word.width = this.word.pieces.reduce((sum, p) => sum + p.width, 0);
  }

  text(text: string, given: FontRequest, raise: number, language: string | undefined, run: { snaps?: boolean; rightToLeft?: boolean } = {}) {
    if (!text) return;
    const snaps = run.snaps ?? true;
    const request = this.onGrid(given, snaps);
    this.check(text, request);
    const lang = kinsokuLanguage(language);
    const chars = [...text];
    const extras = this.extras(chars, request, snaps);
    const opportunities = needsOpportunities(text);
    // The word being read is the stretch of `text` from `pendingStart` to `pendingEnd`, taken whole
    // when it ends rather than grown a character at a time.
    let pendingStart = 0;
    let pendingEnd = 0;
    let pendingExtra = 0;
    let offset = 0;
    const flushWord = () => {
      if (pendingEnd > pendingStart) this.addToWord(text.slice(pendingStart, pendingEnd), request, raise, lang, pendingExtra);
      pendingStart = pendingEnd;
      pendingExtra = 0;
    };
    chars.forEach((ch, i) => {
      const start = offset;
      offset += ch.length;
      if (SPACES.has(ch)) {
        flushWord();
        this.endWord();
        const last = this.tokens[this.tokens.length - 1];
        const piece = this.piece(ch, request, raise, extras[i]);
        if (last?.kind === 'space') {
          last.pieces.push(piece);
          last.width += piece.width;
          if (ch === ' ') last.ordinary += piece.width;
        } else {
          const space: Extract<Token, { kind: 'space' }> = { kind: 'space', pieces: [piece], width: piece.width, ordinary: ch === ' ' ? piece.width : 0 };
          if (run.rightToLeft) space.rightToLeft = true;
          this.tokens.push(space);
        }
        return;
      }
      if (ch === '\u00ad') {
        flushWord();
        if (this.word) this.word.hyphens.push(this.word.pieces.reduce((n, p) => n + [...p.text].length, 0));
        return;
      }
      if (pendingEnd === pendingStart) pendingStart = start;
      pendingEnd = offset;
      pendingExtra += extras[i];
      const next = chars[i + 1];
      if (opportunities && next !== undefined && !SPACES.has(next) && breaksBetween(ch, next, lang, this.ctx)) {
        flushWord();
        this.endWord();
      }
    });
    flushWord();
  }

  push(token: Token) {
    this.endWord();
    this.tokens.push(token);
  }
}

function equationText(element: XmlElement): string {
  return contentOf(element).map((child) => (child.name === 'm:t' ? textOf(child) : equationText(child))).join('');
}

function tokensOf(paragraph: Paragraph, measurer: Measurer, ctx: LineContext, reasons: Set<ReasonId>): Token[] {
  const tokenizer = new Tokenizer(measurer, ctx, reasons, paragraph.properties);
  const runOf = (props: RunProperties) => ({ snaps: props.snapToGrid !== false && paragraph.properties.snapToGrid !== false, rightToLeft: !!props.rightToLeft });
  const requests = new Map<TextItem, FontRequest>();
  if (paragraph.list) {
    const request = requestOf(paragraph.list.run);
    tokenizer.text(paragraph.list.text, request, 0, undefined);
    const suffix = paragraph.list.level.suffix;
    if (suffix === 'tab') tokenizer.push({ kind: 'tab', request });
    else if (suffix === 'space') tokenizer.text(' ', { ...request, font: 'Arial' }, 0, undefined);
    tokenizer.endWord();
  }
  const onlyEquation = !paragraph.list && paragraph.content.filter((i) => i.kind !== 'bookmark').length === 1;
  for (const item of paragraph.content) tokenizeItem(item);
  return tokenizer.tokens;

  function tokenizeItem(item: InlineItem) {
    switch (item.kind) {
      case 'text': {
        let request = requests.get(item);
        if (!request) requests.set(item, (request = textRequest(item)));
        tokenizer.text(item.text, request, item.run.position ?? 0, item.run.language, runOf(item.run));
        break;
      }
      case 'field': {
        const request = requestOf(item.run);
        tokenizer.push({ kind: 'marker', name: `field ${item.index}` });
        tokenizer.text(ctx.fieldText(item), request, item.run.position ?? 0, item.run.language, runOf(item.run));
        break;
      }
      case 'noteReference': {
        const request = scriptRequest(item.run);
        const text = item.label ?? (item.number !== undefined ? String(item.number) : ctx.noteText?.(item) ?? '');
        tokenizer.push({ kind: 'note', reference: item, piece: { text, request, raise: 0, width: measurer.measureWidth(text, request) } });
        break;
      }
      case 'noteMark': {
        tokenizer.text(ctx.noteText?.({ kind: 'noteReference', note: 'footnote', id: '', run: item.run }) ?? '', scriptRequest(item.run), 0, undefined);
        break;
      }
      case 'tab': tokenizer.push({ kind: 'tab', request: requestOf(item.run) }); break;
      case 'break': tokenizer.push({ kind: 'break', type: item.type }); break;
      case 'bookmark': tokenizer.push({ kind: 'marker', name: item.name }); break;
      case 'drawing':
        if (item.inline) {
          tokenizer.push({ kind: 'box', width: item.width ?? item.picture?.width ?? 0, height: item.height ?? item.picture?.height ?? 0, descent: 0 });
        }
        break;
      case 'equation': tokenizer.push(equationBox(item.element, item.run ?? paragraph.mark, onlyEquation)); break;
      case 'unsupported': reasons.add(item.reason.id); break;
      default:
        if ('unsupported' in item && item.unsupported) reasons.add(item.unsupported.id);
    }
  }

  function equationBox(element: XmlElement, run: RunProperties, display: boolean): Token {
    const size = run.size ?? 10;
    if (!ctx.mathFont) {
      reasons.add('fontNotWidthTables');
      const request = requestOf(run, size);
      return { kind: 'box', width: measurer.measureWidth(equationText(element), request), height: 0, descent: 0, request };
    }
    const layout = layoutEquation(element, ctx.mathFont, { size, display });
    layout.reasons.forEach((id) => reasons.add(id));
    return { kind: 'box', width: layout.width, height: layout.height, descent: layout.depth, request: requestOf(run, size) };
  }
}

/* ---------- tabs ---------- */

function tabStops(paragraph: Paragraph): TabStop[] {
  const byPosition = new Map<number, TabStop>();
  for (const stop of paragraph.properties.tabs ?? []) byPosition.set(Math.round(stop.position * 100), stop);
  return [...byPosition.values()].filter((s) => s.alignment !== 'clear' && s.alignment !== 'bar').sort((a, b) => a.position - b.position);
}

/** The next stop after a position: the paragraph's own, the hanging indent on the first line, else the default grid. */
export function nextStop(position: number, stops: TabStop[], defaultTabStop: number, hanging?: number): TabStop {
  const own = stops.find((s) => s.position > position + TOLERANCE);
  const interval = defaultTabStop > 0 ? defaultTabStop : 36;
  // Default stops only follow the paragraph's last own stop.
  const candidates: TabStop[] = [own ?? { position: (Math.floor((position + TOLERANCE) / interval) + 1) * interval, alignment: 'left' }];
  if (hanging !== undefined && hanging > position + TOLERANCE) candidates.push({ position: hanging, alignment: 'left' });
  return candidates.reduce((a, b) => (b.position < a.position ? b : a));
}

/* ---------- breaking ---------- */

interface Building {
  tokens: Token[];
  position: number;
  /** end of the last word */
  textEnd: number;
  start: number;
  end: number;
  /** an aligned tab waiting for the text after it; `pastEnd` when its stop lay past the line end */
  pendingTab?: { stop: TabStop; from: number; tokens: number; pastEnd?: boolean };
  /** a left tab with nothing after it yet, and where the line stood before it */
  leftTab?: { token: Extract<Token, { kind: 'tab' }>; at: number; position: number; textEnd: number };
}

/** An indent on a grid that snaps to characters: whole cells, to the nearest within the tolerance, else up. */
function snapIndent(value: number, pitch: number, reasons: Set<ReasonId>): number {
  const nearest = Math.round(value / pitch) * pitch;
  if (Math.abs(nearest - value) <= TOLERANCE) {
    if (nearest <= -pitch) reasons.add('indentPartCharacterCharacter');
    return nearest;
  }
  reasons.add('indentPartCharacterCharacter');
  return Math.ceil(value / pitch) * pitch;
}

function lineBounds(paragraph: Paragraph, room: Room, index: number, ctx: LineContext, reasons: Set<ReasonId>): { start: number; end: number } {
  const props = paragraph.properties;
  const pitch = ctx.characterGrid?.pitch;
  let left = props.indentLeft ?? 0;
  let first = index === 0 ? props.firstLineIndent ?? 0 : 0;
  if (pitch) {
    // A hanging first line is rounded on its own; the left indent keeps the hanging text aligned.
    const firstStart = snapIndent(left + first, pitch, reasons);
    left = snapIndent(left, pitch, reasons);
    first = firstStart - left;
  }
  const given = typeof room === 'number' ? room : room(index);
  if (typeof given === 'number') {
    if (!Number.isFinite(given)) throw new Error('A line was given no finite room');
    return { start: left + first, end: given - (props.indentRight ?? 0) };
  }
  return { start: pitch ? Math.ceil(given.start / pitch - 1e-9) * pitch : given.start, end: given.end };
}

const JUSTIFIED = new Set(['justified', 'distributed', 'thaiDistributed', 'lowKashida']);

/** Breaks a paragraph into lines for the room it may use. */
function breakParagraph(paragraph: Paragraph, room: Room, measurer: Measurer, ctx: LineContext): Line[] {
  const reasons = new Set<ReasonId>();
  const tokens = tokensOf(paragraph, measurer, ctx, reasons);
  const stops = tabStops(paragraph);
  const hanging = (paragraph.properties.firstLineIndent ?? 0) < 0 ? paragraph.properties.indentLeft ?? 0 : undefined;
  const justified = JUSTIFIED.has(paragraph.properties.alignment ?? 'left') && (ctx.compatibilityMode ?? 15) >= 15;
  const lines: Line[] = [];
  let pendingMarkers: Token[] = [];
  let current = startLine(0);

  function startLine(index: number): Building {
    const { start, end } = lineBounds(paragraph, room, index, ctx, reasons);
    return { tokens: [], position: start, textEnd: start, start, end };
  }

  // Each line carries the reasons found since the line before, so a reason lands where it was met.
  const reported = new Set<ReasonId>();
  function finish(breakAfter?: 'page' | 'column') {
    resolveTab(current);
    const found = [...reasons].filter((id) => !reported.has(id));
    found.forEach((id) => reported.add(id));
    lines.push(measureLine(current, paragraph, measurer, ctx, found, breakAfter));
    current = startLine(lines.length);
  }

  const hasContent = (line: Building) => line.tokens.some((t) => t.kind === 'word' || t.kind === 'box' || t.kind === 'tab' || t.kind === 'note');

  function place(token: Token, width: number) {
    current.tokens.push(...pendingMarkers, token);
    pendingMarkers = [];
    current.position += width;
    if (token.kind !== 'space') current.textEnd = current.position;
    if (token.kind === 'word' || token.kind === 'box' || token.kind === 'note') delete current.leftTab;
  }

  function squeezeFits(overflow: number): boolean {
    if (!justified) return false;
    const spaces = current.tokens.filter((t): t is Extract<Token, { kind: 'space' }> => t.kind === 'space');
    const ordinary = spaces.reduce((sum, s) => sum + s.ordinary, 0);
    const total = spaces.reduce((sum, s) => sum + s.width, 0);
    if (ordinary <= 0 || overflow > SQUEEZE_LIMIT * ordinary + TOLERANCE) return false;
    const roomLeft = current.end - current.textEnd;
    const trailing = current.tokens[current.tokens.length - 1]?.kind === 'space' ? (current.tokens[current.tokens.length - 1] as { width: number }).width : 0;
    const between = total - trailing;
    if (spaces.some((s) => s.pieces.some((p) => p.text.includes('\u2005'))) && spaces.some((s) => s.width > s.ordinary)) {
      reasons.add('justifiedLineOnlyFits');
      return false;
    }
    return between <= 0 || roomLeft / between >= (SQUEEZE_WEIGHT * overflow) / total;
  }

  /** Places a word, a box or a note mark; `keepWith` is the width of a space that may not hang after it. */
  function placeWord(token: Extract<Token, { kind: 'word' }> | Extract<Token, { kind: 'box' }> | Extract<Token, { kind: 'note' }>, width: number, keepWith = 0) {
    if (current.pendingTab) {
      place(token, width);
      return;
    }
    const fits = current.position + width + keepWith <= current.end + TOLERANCE;
    if (fits || !hasContent(current)) {
      if (!fits && token.kind === 'word' && width > current.end - current.start + TOLERANCE) return breakLongWord(token);
      place(token, width);
      return;
    }
    if (squeezeFits(current.position + width - current.end)) {
      place(token, width);
      return;
    }
    if (token.kind === 'word' && token.hyphens.length && splitAtHyphen(token)) return;
    if (token.kind === 'word' && ctx.autoHyphenation && mayHyphenate(token)) reasons.add('wordWordMayHyphenate');
    const tab = current.leftTab;
    if (tab && current.tokens.slice(0, tab.at).some((t) => t.kind === 'word' || t.kind === 'box' || t.kind === 'note')) {
      // A left tab whose word does not fit after it goes on to the next line with the word.
      current.tokens.splice(tab.at, 1);
      current.position = tab.position;
      current.textEnd = tab.textEnd;
      delete current.leftTab;
      finish();
      placeTab(tab.token);
      placeWord(token, width, keepWith);
      return;
    }
    finish();
    placeWord(token, width, keepWith);
  }

  function mayHyphenate(word: Extract<Token, { kind: 'word' }>): boolean {
    const text = word.pieces.map((p) => p.text).join('');
    const letters = [...text].filter((c) => /\p{L}/u.test(c));
    if (letters.length < 5 || (ctx.hyphenateCapitals === false && letters.every((c) => c === c.toUpperCase()))) return false;
    const first = word.pieces[0];
    const part = measurer.measureWidth([...text].slice(0, 2).join('') + '-', first.request);
    return current.position + part <= current.end + TOLERANCE;
  }

  function splitAtHyphen(word: Extract<Token, { kind: 'word' }>): boolean {
    const chars = word.pieces.flatMap((p) => [...p.text].map((ch) => ({ ch, piece: p })));
    for (const at of [...word.hyphens].reverse()) {
      if (at <= 0 || at >= chars.length) continue;
      const head = chars.slice(0, at);
      const width = widthOf(head) + measurer.measureWidth('-', head[head.length - 1].piece.request);
      if (current.position + width <= current.end + TOLERANCE) {
        place(wordOf(head, []), width);
        finish();
        const rest = wordOf(chars.slice(at), word.hyphens.filter((h) => h > at).map((h) => h - at));
        placeWord(rest, rest.width);
        return true;
      }
    }
    return false;
  }

  function widthOf(chars: { ch: string; piece: Piece }[]): number {
    return wordOf(chars, []).width;
  }

  function wordOf(chars: { ch: string; piece: Piece }[], hyphens: number[]): Extract<Token, { kind: 'word' }> {
    const pieces: Piece[] = [];
    for (const { ch, piece } of chars) {
      const last = pieces[pieces.length - 1];
      if (last && last.request === piece.request && last.raise === piece.raise) last.text += ch;
      else pieces.push({ ...piece, text: ch });
    }
    pieces.forEach((p) => (p.width = measurer.measureWidth(p.text, p.request)));
    return { kind: 'word', pieces, width: pieces.reduce((s, p) => s + p.width, 0), hyphens };
  }

  function breakLongWord(word: Extract<Token, { kind: 'word' }>) {
    if (word.pieces.some((p) => p.request.ligatures)) reasons.add('wordLongerLineLigatures');
    const chars = word.pieces.flatMap((p) => [...p.text].map((ch) => ({ ch, piece: p })));
    let taken = 0;
    while (taken < chars.length) {
      let count = 1;
      while (taken + count < chars.length && /\p{M}/u.test(chars[taken + count].ch)) count++;
      while (taken + count < chars.length) {
        let next = count + 1;
        while (taken + next < chars.length && /\p{M}/u.test(chars[taken + next].ch)) next++;
        if (current.position + widthOf(chars.slice(taken, taken + next)) > current.end + TOLERANCE) break;
        count = next;
      }
      const part = wordOf(chars.slice(taken, taken + count), []);
      place(part, part.width);
      taken += count;
      if (taken < chars.length) finish();
    }
  }

  function resolveTab(line: Building) {
    const pending = line.pendingTab;
    if (!pending) return;
    line.pendingTab = undefined;
    const after = line.tokens.slice(pending.tokens);
    const textWidth = after.reduce((sum, t) => sum + ('width' in t ? t.width : t.kind === 'note' ? t.piece.width : 0), 0);
    let lead: number;
    if (pending.pastEnd && pending.from + textWidth > line.end + TOLERANCE) reasons.add('textAfterTabStop');
    if (pending.stop.alignment === 'right') lead = pending.stop.position - textWidth;
    else if (pending.stop.alignment === 'center') lead = Math.min(pending.stop.position - textWidth / 2, line.end - textWidth);
    else {
      const text = after.map((t) => (t.kind === 'word' ? t.pieces.map((p) => p.text).join('') : t.kind === 'space' ? ' ' : '')).join('');
      const dot = text.search(/(?<=\d)\./);
      const numberEnd = text.search(/\d[\d,]*(?![\d,])/);
      let before = textWidth;
      if (dot >= 0) before = prefixWidth(after, dot);
      else if (numberEnd >= 0) before = prefixWidth(after, numberEnd + (text.slice(numberEnd).match(/^\d[\d,]*/)?.[0].length ?? 0));
      else if (text.indexOf('.') >= 0) before = prefixWidth(after, text.indexOf('.'));
      lead = pending.stop.position - before;
      if ((ctx.decimalSymbol ?? '.') !== '.') reasons.add('decimalTabStopDocument');
      if (lead + textWidth > line.end + TOLERANCE) reasons.add('textDecimalTabStop');
      else if (lead < pending.from - TOLERANCE) reasons.add('textDecimalTabStopWord');
    }
    const moved = Math.max(pending.from, lead) - pending.from;
    line.position += moved;
    line.textEnd += moved;
  }

  function prefixWidth(after: Token[], chars: number): number {
    let width = 0;
    let left = chars;
    for (const token of after) {
      if (left <= 0) break;
      if (token.kind === 'word' || token.kind === 'space') {
        for (const piece of token.pieces) {
          const part = [...piece.text].slice(0, left);
          width += measurer.measureWidth(part.join(''), piece.request);
          left -= part.length;
          if (left <= 0) break;
        }
      }
    }
    return width;
  }

  function placeTab(token: Extract<Token, { kind: 'tab' }>) {
    resolveTab(current);
    const isFirst = lines.length === 0;
    const stop = nextStop(current.position, stops, ctx.defaultTabStop, isFirst ? hanging : undefined);
    if (ctx.characterGrid?.pitch && stop.alignment !== 'left') reasons.add('tabGridSnapsCharacters');
    if (stop.position > current.end + TOLERANCE) {
      // A stop past the line end: a left one ends the line with the tab, the others align at the end,
      // which must still lie ahead of the text.
      if (current.position + TOLERANCE >= current.end && hasContent(current)) {
        finish();
        return placeTab(token);
      }
      const props = paragraph.properties;
      if ((props.indentRight ?? 0) < 0) reasons.add('tabStopPastEnd');
      if (stop.alignment === 'decimal' && (props.indentRight ?? 0) > 0) reasons.add('decimalTabStopPast');
      if (stop.alignment === 'left' && (props.firstLineIndent ?? 0) < 0 && lines.length > 0) reasons.add('leftTabStopPast');
      if (stop.alignment === 'left') {
        current.tokens.push(...pendingMarkers, token);
        pendingMarkers = [];
        current.position = current.end;
        current.textEnd = current.end;
        finish();
        return;
      }
      current.tokens.push(token);
      current.pendingTab = { stop: { ...stop, position: current.end }, from: current.position, tokens: current.tokens.length, pastEnd: true };
      return;
    }
    current.tokens.push(...pendingMarkers, token);
    pendingMarkers = [];
    if (stop.alignment === 'left') {
      current.leftTab = { token, at: current.tokens.length - 1, position: current.position, textEnd: current.textEnd };
      current.position = stop.position;
      current.textEnd = stop.position;
    } else current.pendingTab = { stop, from: current.position, tokens: current.tokens.length };
  }

  const rightToLeftParagraph = !!paragraph.properties.rightToLeft;
  const lastChar = (t: Token | undefined) => (t?.kind === 'word' ? [...t.pieces[t.pieces.length - 1].text].pop() : undefined);
  const firstChar = (t: Token | undefined) => (t?.kind === 'word' ? [...t.pieces[0].text][0] : undefined);
  /** A space between right-to-left words in a left-to-right paragraph must fit with the word before it. */
  const keptSpace = (t: number): number => {
    const space = tokens[t + 1];
    if (rightToLeftParagraph || space?.kind !== 'space' || tokens[t + 2]?.kind !== 'word') return 0;
    const before = isRightToLeft(lastChar(tokens[t]));
    const after = isRightToLeft(firstChar(tokens[t + 2]));
    return (before && after) || (space.rightToLeft && (before || after)) ? space.width : 0;
  };
  for (const [t, token] of tokens.entries()) {
    switch (token.kind) {
      case 'word': placeWord(token, token.width, keptSpace(t)); break;
      case 'box': placeWord(token, token.width); break;
      case 'note': placeWord(token, token.piece.width); break;
      case 'space':
        current.tokens.push(token);
        current.position += token.width;
        break;
      case 'tab': placeTab(token); break;
      case 'marker': pendingMarkers.push(token); break;
      case 'break':
        current.tokens.push(...pendingMarkers);
        pendingMarkers = [];
        finish(token.type === 'line' ? undefined : token.type);
        break;
    }
  }
  current.tokens.push(...pendingMarkers);
  const last = lines[lines.length - 1];
  if (current.tokens.length || !lines.length || !last?.breakAfter) finish();
  return lines;
}

/* ---------- heights ---------- */

function measureLine(line: Building, paragraph: Paragraph, measurer: Measurer, ctx: LineContext, reasons: ReasonId[], breakAfter?: 'page' | 'column'): Line {
  let ascent = 0;
  let descent = 0;
  let tallest = 0;
  let picture = 0;
  const consider = (request: FontRequest, raise: number, text?: string) => {
    const fallback = text ? measurer.measureTextHeight(text, request) : undefined;
    const height = fallback?.lineHeight ?? measurer.measureLineHeight(request);
    const below = fallback?.descent ?? measurer.measureDescent(request);
    ascent = Math.max(ascent, height - below + raise);
    descent = Math.max(descent, below - raise);
    tallest = Math.max(tallest, height);
  };
  const markers: string[] = [];
  const notes: NoteReference[] = [];
  // Joined once: the line's text outlives the pass, and one string is far smaller than a chain of its pieces.
  const texts: string[] = [];
  for (const token of line.tokens) {
    if (token.kind === 'word' || token.kind === 'space') {
      for (const piece of token.pieces) {
        consider(piece.request, piece.raise, piece.text);
        texts.push(piece.text);
      }
    } else if (token.kind === 'box') {
      picture = Math.max(picture, token.height);
      descent = Math.max(descent, token.descent);
      if (token.request) consider(token.request, 0);
    } else if (token.kind === 'note') {
      consider(token.piece.request, 0, token.piece.text);
      notes.push(token.reference);
      markers.push(`${token.reference.note} ${token.reference.id}`);
      texts.push(token.piece.text);
    } else if (token.kind === 'marker') markers.push(token.name);
    else if (token.kind === 'tab') texts.push('\t');
  }
  const text = texts.join('');
  if (tallest === 0 && picture === 0) consider(requestOf(paragraph.mark), 0);
  const natural = Math.max(Math.max(picture, ascent) + descent, tallest);
  const result: Line = {
    height: natural, markers: listOrNone(markers), notes: listOrNone(notes), text, textWidth: line.textEnd - line.start, start: line.start,
    reasons: listOrNone(reasons),
  };
  const spacing = paragraph.properties.lineSpacing;
  if (spacing?.rule === 'exact' && spacing.height !== undefined) result.height = spacing.height;
  else if (ctx.linePitch) {
    const pitch = ctx.linePitch;
    let height = Math.max(1, Math.ceil((natural - TOLERANCE) / pitch)) * pitch;
    if (spacing?.rule === 'atLeast' && spacing.height !== undefined) height = Math.max(height, spacing.height);
    if (spacing?.rule === 'multiple' && spacing.multiple !== undefined) height = Math.max(height, spacing.multiple * pitch);
    result.height = height;
    result.spacingBelow = (height - natural) / 2;
    result.belowOnGrid = true;
  } else if (spacing?.rule === 'atLeast' && spacing.height !== undefined) result.height = Math.max(natural, spacing.height);
  else if (spacing?.rule === 'multiple' && spacing.multiple !== undefined && spacing.multiple !== 1) {
    const extra = (spacing.multiple - 1) * tallest;
    result.height = natural + extra;
    if (extra > 0) result.spacingBelow = extra;
  }
  if (!Number.isFinite(result.height)) throw new Error('A line came out of no finite height');
  if (breakAfter) result.breakAfter = breakAfter;
  return result;
}

/* ---------- entry points and caching ---------- */

const cache = new WeakMap<Measurer, WeakMap<Paragraph, Map<string, Line[]>>>();

const hasPassFields = (paragraph: Paragraph) =>
  paragraph.content.some((item) => item.kind === 'field' || item.kind === 'noteMark' || (item.kind === 'noteReference' && item.numberedOnEachPage));

// Spans are functions made afresh for each placing, so only a plain width is a key; the grids change every line.
const roomKey = (room: Room, ctx: LineContext) =>
  (typeof room === 'number' ? `${room} ${ctx.linePitch ?? ''} ${ctx.characterGrid?.space ?? ''} ${ctx.characterGrid?.pitch ?? ''}` : undefined);

/** The lines of a paragraph in a room, cached per measurer, paragraph and room unless its fields change between passes. */
export function breakLines(paragraph: Paragraph, room: Room, measurer: Measurer, ctx: LineContext): Line[] {
  const key = roomKey(room, ctx);
  const cacheable = key !== undefined && !hasPassFields(paragraph);
  if (cacheable) {
    const byParagraph = cache.get(measurer)?.get(paragraph)?.get(key);
    if (byParagraph) return byParagraph;
  }
  const lines = breakParagraph(paragraph, room, measurer, ctx);
  if (cacheable) {
    let byMeasurer = cache.get(measurer);
    if (!byMeasurer) cache.set(measurer, (byMeasurer = new WeakMap()));
    let byRoom = byMeasurer.get(paragraph);
    if (!byRoom) byMeasurer.set(paragraph, (byRoom = new Map()));
    byRoom.set(key!, lines);
  }
  return lines;
}

/** The smallest and largest widths of a paragraph, for sizing table columns to their contents. */
export function paragraphWidths(paragraph: Paragraph, measurer: Measurer, ctx: LineContext): { min: number; max: number; hyphenated?: boolean } {
  const props = paragraph.properties;
  const indents = (props.indentLeft ?? 0) + (props.indentRight ?? 0) + Math.max(0, props.firstLineIndent ?? 0);
  const reasons = new Set<ReasonId>();
  const tokens = tokensOf(paragraph, measurer, ctx, reasons);
  let min = 0;
  let max = 0;
  let segment = 0;
  let hyphenated = false;
  for (const token of tokens) {
    const width = token.kind === 'note' ? token.piece.width : 'width' in token ? token.width : 0;
    if (token.kind === 'word' && ctx.autoHyphenation && [...token.pieces.map((p) => p.text).join('')].length >= 5) hyphenated = true;
    else if (token.kind === 'word' || token.kind === 'box' || token.kind === 'note') min = Math.max(min, width);
    if (token.kind === 'tab') segment = nextStop(segment, tabStops(paragraph), ctx.defaultTabStop).position;
    else segment += width;
    if (token.kind === 'break') {
      max = Math.max(max, segment);
      segment = 0;
    }
  }
  max = Math.max(max, segment);
  const result: { min: number; max: number; hyphenated?: boolean } = { min: min + indents, max: Math.max(max, min) + indents };
  if (hyphenated) result.hyphenated = true;
  return result;
}
