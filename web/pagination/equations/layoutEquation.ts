// Lays an Office Math equation out as a box (width, height above the baseline, depth below) from
// its structure and the maths face's MATH data, atom by atom with the spacing of TeX's table.
import type { ReasonId } from '../reasons';
import { attributeOf, childNamed, childrenNamed, contentOf, nameOf, textOf, type XmlElement } from '../xmlTree';
import { mathCharacter, type MathScript, type MathStyle } from './alphabets';
import type { KernCorner, MathConstants, MathFont } from './mathFont';

export interface MathBox {
  width: number;
  height: number;
  depth: number;
  /** italic correction still to add after the box */
  italic: number;
  /** made of characters only */
  characters: boolean;
  extended: boolean;
  largeOperator?: boolean;
  /** the glyphs at its ends and the scale of their font units, for math kerning */
  first?: EdgeGlyph;
  last?: EdgeGlyph;
}

interface EdgeGlyph {
  glyph: number;
  /** points per font unit */
  unit: number;
}

type AtomClass = 'ordinary' | 'operator' | 'binary' | 'relation' | 'open' | 'close' | 'punctuation' | 'inner' | 'fence';

interface Atom {
  box: MathBox;
  cls: AtomClass;
  unary?: boolean;
  space?: boolean;
  /** the size the atom is set at, points */
  size: number;
  /** a single character, for the italic-correction rule */
  character?: boolean;
}

interface Style {
  level: 0 | 1 | 2 | 3;
  cramped: boolean;
}

export interface EquationOptions {
  /** the run size, points */
  size: number;
  display: boolean;
  /** where n-ary limits go by default: under and over, or beside */
  limits?: { sums: 'undOvr' | 'subSup'; integrals: 'undOvr' | 'subSup' };
}

export interface EquationLayout {
  width: number;
  height: number;
  depth: number;
  reasons: ReasonId[];
}

const CLASSES: [string, AtomClass][] = [
  ['+−±∓×÷⋅∗∘∪∩∧∨⊕⊗∖', 'binary'], ['=<>≤≥≠≈≡∼→←⇒⇔⟹∈∉⊂⊃⊆↦∝', 'relation'], ['([{⌊', 'open'], [')]}⌋', 'close'],
  [',;:!?.', 'punctuation'], ['|/', 'fence'], ['⋯', 'inner'],
];
const ORDER: AtomClass[] = ['ordinary', 'operator', 'binary', 'relation', 'open', 'close', 'punctuation', 'inner'];
// Eighteenths of the size between atoms; negative entries apply at levels 0 and 1 only.
const SPACING = [
  [0, 3, -4, -5, 0, 0, 0, -3],
  [3, 3, 0, -5, 0, 0, 0, -3],
  [-4, -4, 0, 0, -4, 0, 0, -4],
  [-5, -5, 0, 0, -5, 0, 0, -5],
  [0, 0, 0, 0, 0, 0, 0, 0],
  [0, 3, -4, -5, 0, 0, 0, -3],
  [-3, -3, 0, -3, -3, -3, -3, -3],
  [-3, 3, -4, -5, -3, 0, -3, -3],
];
const SPACES: Record<string, number> = {
  '\u2000': 0.5, '\u2001': 1, '\u2002': 0.5, '\u2003': 1, '\u2004': 1 / 3, '\u2005': 0.25, '\u2006': 1 / 6,
  '\u2007': 0.5, '\u2008': 0.25, '\u2009': 0.2, '\u200a': 0.1, '\u205f': 4 / 18,
};
const INTEGRALS = new Set('∫∬∭∮∯∰∱∲∳⨌');
const ANGLES = new Set('⟨⟩〈〉');
const ALLOWED_RUN_FORMATTING = new Set(['w:rFonts', 'w:sz', 'w:szCs', 'w:b', 'w:bCs', 'w:i', 'w:iCs', 'w:spacing', 'w:lang', 'w:noProof']);
// Not given by the MATH data: the room between matrix columns and between rows, in ems.
const COLUMN_GAP = 1;
const ROW_GAP = 0.2;

const classOf = (ch: string): AtomClass => CLASSES.find(([chars]) => chars.includes(ch))?.[1] ?? 'ordinary';
const isLetter = (ch: string) => /\p{L}/u.test(ch);
const isDigit = (ch: string) => /\p{Nd}/u.test(ch);
/**
 * Word's PDFs show either of two neighbouring sizes of a root sign or bracket when the height needed
 * lies within this share of the step between them from either size.
 */
const UNDECIDED_SHARE = 0.05;
const isBetweenSizes = (needed: number, smaller: number, larger: number) => {
  const step = larger - smaller;
  return step > 0 && (needed - smaller <= UNDECIDED_SHARE * step || larger - needed <= UNDECIDED_SHARE * step);
};

const emptyBox = (): MathBox => ({ width: 0, height: 0, depth: 0, italic: 0, characters: true, extended: false });
const val = (element: XmlElement | undefined, name: string) => attributeOf(childNamed(element, name), 'm:val');
const on = (element: XmlElement | undefined, name: string) => {
  const child = childNamed(element, name);
  if (!child) return false;
  const value = attributeOf(child, 'm:val');
  return value === undefined || !['off', '0', 'false'].includes(value);
};

class EquationLayouter {
  readonly reasons: ReasonId[] = [];
  private readonly c: MathConstants;

  constructor(private readonly font: MathFont, private readonly size: number, private readonly options: EquationOptions) {
    this.c = font.constants;
  }

  reason(id: ReasonId) {
    if (!this.reasons.includes(id)) this.reasons.push(id);
  }

  /** Points per font unit at a level: half-point steps for the script levels. */
  levelSize(level: number): number {
    if (level === 2) return Math.floor((this.size * 73) / 50) / 2;
    if (level === 3) return Math.floor((this.size * 60) / 50) / 2;
    return this.size;
  }

  private unit(style: Style) {
    return this.levelSize(style.level) / this.font.unitsPerEm;
  }

  private k(style: Style, name: keyof MathConstants) {
    return this.c[name] * this.unit(style);
  }

  /* ---------- characters ---------- */

  glyphBox(glyph: number, style: Style): MathBox {
    const u = this.unit(style);
    return {
      first: { glyph, unit: u },
      last: { glyph, unit: u },
      width: this.font.advance(glyph) * u,
      height: this.font.height(glyph) * u,
      depth: this.font.depth(glyph) * u,
      italic: this.font.italic(glyph) * u,
      characters: true,
      extended: this.font.extended(glyph),
    };
  }

  glyph(ch: string, style: Style): number {
    let glyph = this.font.glyphOf(ch.codePointAt(0) ?? 0);
    if (!glyph) this.reason('characterEquationCambriaMath');
    if (style.level >= 2) glyph = this.font.scriptForm(glyph, style.level as 2 | 3);
    return glyph;
  }

  private runAtoms(r: XmlElement, style: Style, inName: boolean): Atom[] {
    const mathProps = childNamed(r, 'm:rPr');
    if (on(mathProps, 'm:nor')) this.reason('equationNormalTextM');
    const wordProps = childNamed(r, 'w:rPr');
    for (const child of contentOf(wordProps)) {
      if (!ALLOWED_RUN_FORMATTING.has(child.name)) this.reason('equationTextFormattingOwn');
      if ((child.name === 'w:sz' || child.name === 'w:szCs') && style.level >= 2) this.reason('equationScriptsRunSize');
      if (child.name === 'w:rFonts' && Object.values(child.attributes ?? {}).some((f) => f !== 'Cambria Math' && !String(f).startsWith('minor') && !String(f).startsWith('major'))) {
        this.reason('equationTextFormattingOwn');
      }
    }
    const script: MathScript = val(mathProps, 'm:scr') ?? 'roman';
    const givenStyle = val(mathProps, 'm:sty') as MathStyle | undefined;
    const mathStyle: MathStyle = givenStyle ?? (script === 'roman' && !inName ? 'i' : 'p');
    const known = ['roman', 'script', 'fraktur', 'double-struck'].includes(script) && ['p', 'b', 'i', 'bi'].includes(mathStyle);
    const text = childrenNamed(r, 'm:t').map(textOf).join('');
    const chars = [...text];
    const size = this.levelSize(style.level);
    return chars.map((ch, i) => {
      if (SPACES[ch] !== undefined) {
        return { box: { ...emptyBox(), width: SPACES[ch] * size }, cls: 'ordinary', space: true, size };
      }
      const mapped = known ? mathCharacter(ch, script, mathStyle) : undefined;
      if (mapped === undefined) this.reason('equationAlphabetStyleWord');
      let cls = classOf(ch);
      if (ch === '.' && isDigit(chars[i - 1] ?? '') && isDigit(chars[i + 1] ?? '')) cls = 'ordinary';
      if (cls === 'ordinary' && !isLetter(ch) && !isDigit(ch) && ![...chars].every((other) => other === ch)) {
        const beside = [chars[i - 1], chars[i + 1]].some((other) => other !== undefined && other !== ch);
        if (beside && !'′\''.includes(ch)) this.reason('equationSymbolWordHasnt');
      }
      return { box: this.glyphBox(this.glyph(mapped ?? ch, style), style), cls, size, character: true };
    });
  }

  /* ---------- lists of atoms ---------- */

  argument(element: XmlElement | undefined, style: Style, shown = true): MathBox {
    const atoms = this.atomsOf(element, style);
    if (shown && !atoms.length) this.reason('partEquationNothing');
    return this.list(atoms, style);
  }

  atomsOf(element: XmlElement | undefined, style: Style, inName = false): Atom[] {
    const atoms: Atom[] = [];
    for (const child of contentOf(element)) {
      const name = nameOf(child);
      if (name.endsWith('Pr') || name === 'w:bookmarkStart' || name === 'w:bookmarkEnd' || name === 'w:proofErr') continue;
      if (name === 'm:r') atoms.push(...this.runAtoms(child, style, inName));
      else if (name === 'w:r') atoms.push(...this.runAtoms(child, style, inName));
      else atoms.push(...this.construct(child, style));
    }
    return atoms;
  }

  list(atoms: Atom[], style: Style): MathBox {
    const box = emptyBox();
    const edges = atoms.filter((a) => !a.space);
    const first = edges[0]?.box.first;
    const last = edges[edges.length - 1]?.box.last;
    if (first) box.first = first;
    if (last) box.last = last;
    box.characters = atoms.every((a) => a.character);
    const classes = this.effectiveClasses(atoms);
    let previous: { atom: Atom; cls: AtomClass } | undefined;
    atoms.forEach((atom, i) => {
      const cls = classes[i];
      if (previous && !atom.space && !previous.atom.space) {
        const italicGoes = (atom.character && cls === 'ordinary' && !atom.box.largeOperator) || atom.size !== previous.atom.size;
        if (!italicGoes) box.width += previous.atom.box.italic;
        box.width += this.spaceBetween(previous.cls, cls, previous.atom.unary || atom.unary, style);
      }
      box.width += atom.box.width;
      box.height = Math.max(box.height, atom.box.height);
      box.depth = Math.max(box.depth, atom.box.depth);
      box.italic = atom.box.italic;
      box.extended = atoms.length === 1 && atom.box.extended;
      if (atoms.length === 1 && atom.box.largeOperator) box.largeOperator = true;
      previous = { atom, cls };
    });
    return box;
  }

  private effectiveClasses(atoms: Atom[]): AtomClass[] {
    const classes = atoms.map((a) => (a.cls === 'fence' ? 'ordinary' : a.cls));
    classes.forEach((cls, i) => {
      if (cls !== 'binary') return;
      const before = classes[i - 1];
      const after = classes[i + 1];
      const leftOk = before !== undefined && (['ordinary', 'close', 'inner'].includes(before) || atoms[i - 1].unary);
      const rightOk = after !== undefined && !['relation', 'close', 'punctuation'].includes(after);
      if (!leftOk || !rightOk) {
        classes[i] = 'ordinary';
        atoms[i].unary = true;
      }
    });
    return classes;
  }

  private spaceBetween(left: AtomClass, right: AtomClass, unary: boolean | undefined, style: Style): number {
    if (unary && right === 'relation') return 0;
    const entry = SPACING[ORDER.indexOf(left)][ORDER.indexOf(right)];
    if (entry < 0 && style.level >= 2) return 0;
    return (Math.abs(entry) / 18) * this.levelSize(style.level);
  }

  /* ---------- constructs ---------- */

  private construct(element: XmlElement, style: Style): Atom[] {
    const size = this.levelSize(style.level);
    const atom = (box: MathBox, cls: AtomClass = 'ordinary'): Atom[] => [{ box, cls, size }];
    const props = childNamed(element, `${element.name}Pr`);
    switch (element.name) {
      case 'm:f': return atom(this.fraction(element, props, style), 'inner');
      case 'm:sSup': case 'm:sSub': case 'm:sSubSup': return atom(this.scripts(element, style));
      case 'm:sPre': return atom(this.preScripts(element, style));
      case 'm:rad': return atom(this.radical(element, props, style));
      case 'm:nary': return this.nary(element, props, style);
      case 'm:d': return atom(this.delimiters(element, props, style), 'inner');
      case 'm:m': return atom(this.matrix(element, props, style));
      case 'm:eqArr': return atom(this.equationArray(element, props, style));
      case 'm:acc': return atom(this.accent(element, props, style));
      case 'm:bar': return atom(this.bar(element, props, style));
      case 'm:borderBox': return atom(this.borderBox(element, props, style));
      case 'm:box': return atom(this.argument(childNamed(element, 'm:e'), style));
      case 'm:phant': return atom(this.phantom(element, props, style));
      case 'm:groupChr': return atom(this.groupCharacter(element, props, style));
      case 'm:func': return [
        { box: this.list(this.atomsOf(childNamed(element, 'm:fName'), style, true), style), cls: 'operator', size },
        ...this.atomsOf(childNamed(element, 'm:e'), style),
      ];
      case 'm:limLow': case 'm:limUpp': return atom(this.limit(element, style), 'operator');
      case 'm:oMath': return this.atomsOf(element, style);
      default:
        this.reason('equationPartWordBuilds');
        return [];
    }
  }

  private smaller(style: Style, cramped = style.cramped): Style {
    return { level: (style.level <= 1 ? 2 : 3) as 2 | 3, cramped };
  }

  private fraction(element: XmlElement, props: XmlElement | undefined, style: Style): MathBox {
    const type = val(props, 'm:type') ?? 'bar';
    if (type === 'skw' || type === 'lin') this.reason('skewedLinearFraction');
    const display = style.level === 0;
    const partStyle: Style = display ? { level: 1, cramped: style.cramped } : this.smaller(style);
    const numElement = childNamed(element, 'm:num');
    const denElement = childNamed(element, 'm:den');
    const num = this.argument(numElement, partStyle);
    const den = this.argument(denElement, { ...partStyle, cramped: true });
    const single = (part: XmlElement | undefined) => contentOf(part).filter((c) => !c.name.endsWith('Pr')).length === 1 && nameOf(contentOf(part).find((c) => !c.name.endsWith('Pr'))) === 'm:f';
    const extra = single(numElement) || single(denElement) ? this.levelSize(style.level) / 5 : 0;
    const k = (name: keyof MathConstants) => this.k(style, name);
    let up: number;
    let down: number;
    if (type === 'noBar') {
      up = k(display ? 'stackTopDisplayStyleShiftUp' : 'stackTopShiftUp');
      down = k(display ? 'stackBottomDisplayStyleShiftDown' : 'stackBottomShiftDown');
      const gap = up - num.depth - (den.height - down);
      const minimum = k(display ? 'stackDisplayStyleGapMin' : 'stackGapMin');
      if (gap < minimum) {
        up += (minimum - gap) / 2;
        down += (minimum - gap) / 2;
      }
    } else {
      const axis = k('axisHeight');
      const rule = k('fractionRuleThickness') / 2;
      up = Math.max(k(display ? 'fractionNumeratorDisplayStyleShiftUp' : 'fractionNumeratorShiftUp'),
        axis + rule + k(display ? 'fractionNumDisplayStyleGapMin' : 'fractionNumeratorGapMin') + num.depth);
      down = Math.max(k(display ? 'fractionDenominatorDisplayStyleShiftDown' : 'fractionDenominatorShiftDown'),
        -axis + rule + k(display ? 'fractionDenomDisplayStyleGapMin' : 'fractionDenominatorGapMin') + den.height);
    }
    return { ...emptyBox(), characters: false, width: Math.max(num.width, den.width) + extra, height: up + num.height, depth: down + den.depth };
  }

  /** A base with scripts after it: the superscript after the base's italic correction, the subscript without it. */
  private attachScripts(base: MathBox, sub: MathBox | undefined, sup: MathBox | undefined, style: Style): MathBox {
    const k = (name: keyof MathConstants) => this.k(style, name);
    const plain = base.characters;
    let supShift = 0;
    let subShift = 0;
    if (sup) {
      supShift = Math.max(k(style.cramped ? 'superscriptShiftUpCramped' : 'superscriptShiftUp'),
        plain ? 0 : base.height - this.k(this.smaller(style), 'superscriptBaselineDropMax'), k('superscriptBottomMin') + sup.depth);
    }
    if (sub) {
      subShift = Math.max(k('subscriptShiftDown'), plain ? 0 : base.depth + this.k(this.smaller(style), 'subscriptBaselineDropMin'),
        sub.height - k('subscriptTopMax'));
    }
    if (sub && sup) {
      const gap = supShift - sup.depth - (sub.height - subShift);
      const minimum = k('subSuperscriptGapMin');
      if (gap < minimum) {
        supShift += (minimum - gap) / 2;
        subShift += (minimum - gap) / 2;
      }
    }
    const supEnd = sup ? base.italic + this.scriptKern(base.last, 'topRight', sup.first, 'bottomLeft', [base.height, supShift - sup.depth], supShift) + sup.width : 0;
    const subEnd = sub ? this.scriptKern(base.last, 'bottomRight', sub.first, 'topLeft', [sub.height - subShift, -base.depth], -subShift) + sub.width : 0;
    return {
      ...emptyBox(),
      characters: false,
      width: base.width + Math.max(supEnd, subEnd, 0) + k('spaceAfterScript'),
      height: Math.max(base.height, sup ? supShift + sup.height : 0),
      depth: Math.max(base.depth, sub ? subShift + sub.depth : 0),
    };
  }

  /**
   * The math kern between a base's last glyph and a script's first, measured at two heights (points
   * above the base's baseline) and taking the one that keeps them further apart.
   */
  private scriptKern(base: EdgeGlyph | undefined, baseCorner: KernCorner, script: EdgeGlyph | undefined, scriptCorner: KernCorner,
    heights: number[], shift: number): number {
    if (!base || !script) return 0;
    const at = (height: number) => this.font.kern(base.glyph, baseCorner, height / base.unit) * base.unit
      + this.font.kern(script.glyph, scriptCorner, (height - shift) / script.unit) * script.unit;
    return Math.max(...heights.map(at));
  }

  private scripts(element: XmlElement, style: Style): MathBox {
    const base = this.argument(childNamed(element, 'm:e'), style);
    const subElement = childNamed(element, 'm:sub');
    const supElement = childNamed(element, 'm:sup');
    const sub = subElement && this.argument(subElement, this.smaller(style, true));
    const sup = supElement && this.argument(supElement, this.smaller(style));
    return this.attachScripts(base, sub, sup, style);
  }

  private preScripts(element: XmlElement, style: Style): MathBox {
    const base = this.argument(childNamed(element, 'm:e'), style);
    const scripts = this.attachScripts(emptyBox(), this.argument(childNamed(element, 'm:sub'), this.smaller(style, true)),
      this.argument(childNamed(element, 'm:sup'), this.smaller(style)), style);
    return { ...emptyBox(), characters: false, width: scripts.width + base.width, height: Math.max(scripts.height, base.height), depth: Math.max(scripts.depth, base.depth), italic: base.italic };
  }

  /**
   * The smallest vertical variant at least `needed` tall; the tallest (with `tooTall`) when none is,
   * and `undecided` when the need lies so close to the size of one that Word's output shows either.
   */
  private verticalVariant(ch: string, needed: number, style: Style, tooTall: ReasonId, undecided: ReasonId): MathBox {
    const glyph = this.glyph(ch, { level: style.level <= 1 ? style.level : 1, cramped: false });
    const u = this.unit(style);
    const variants = this.font.variants(glyph, true);
    const chosen = variants.find((v) => v.advance * u >= needed - 0.01);
    if (!chosen && variants.length) this.reason(tooTall);
    const index = chosen ? variants.indexOf(chosen) : -1;
    if (index > 0 && isBetweenSizes(needed, variants[index - 1].advance * u, chosen!.advance * u)) this.reason(undecided);
    return this.glyphBox(chosen?.glyph ?? variants[variants.length - 1]?.glyph ?? glyph, style);
  }

  private radical(element: XmlElement, props: XmlElement | undefined, style: Style): MathBox {
    const radicand = this.argument(childNamed(element, 'm:e'), { ...style, cramped: true });
    const k = (name: keyof MathConstants) => this.k(style, name);
    const rule = k('radicalRuleThickness');
    let gap = k(style.level === 0 ? 'radicalDisplayStyleVerticalGap' : 'radicalVerticalGap');
    const needed = radicand.height + radicand.depth + gap + rule;
    const sign = this.verticalVariant('√', needed, style, 'rootTallerCambriaMaths', 'rootSignsSizeWords');
    const total = sign.height + sign.depth;
    if (total > needed) gap += (total - needed) / 2;
    const height = radicand.height + gap + rule + k('radicalExtraAscender');
    const depth = Math.max(radicand.depth, total - (radicand.height + gap + rule));
    let width = sign.width + radicand.width;
    let top = height;
    if (!on(props, 'm:degHide')) {
      const degree = this.argument(childNamed(element, 'm:deg'), { level: 3, cramped: false }, false);
      if (degree.width > 0) {
        width += Math.max(0, k('radicalKernBeforeDegree') + degree.width + k('radicalKernAfterDegree'));
        const bottom = -depth + (this.c.radicalDegreeBottomRaisePercent / 100) * (height + depth);
        top = Math.max(top, bottom + degree.height);
      }
    }
    return { ...emptyBox(), characters: false, width, height: top, depth };
  }

  private nary(element: XmlElement, props: XmlElement | undefined, style: Style): Atom[] {
    const ch = val(props, 'm:chr') ?? '∫';
    const integral = INTEGRALS.has(ch);
    const defaults = this.options.limits ?? { sums: 'undOvr', integrals: 'subSup' };
    const location = val(props, 'm:limLoc') ?? (integral ? defaults.integrals : defaults.sums);
    const operand = this.atomsOf(childNamed(element, 'm:e'), style);
    if (!operand.length) this.reason('partEquationNothing');
    const operandBox = this.list(operand, style);
    let needed = 0;
    if (style.level === 0) needed = this.c.displayOperatorMinHeight * this.unit(style);
    if (on(props, 'm:grow')) needed = Math.max(needed, operandBox.height + operandBox.depth);
    const glyph = this.glyph(ch, style);
    const variants = this.font.variants(glyph, true);
    const u = this.unit(style);
    const chosen = needed > 0 ? variants.find((v) => v.advance * u >= needed - 0.01) ?? variants[variants.length - 1] : undefined;
    const operator = this.glyphBox(chosen?.glyph ?? glyph, style);
    const axis = this.k(style, 'axisHeight');
    const total = operator.height + operator.depth;
    const base: MathBox = { ...operator, height: axis + total / 2, depth: total / 2 - axis, largeOperator: true };
    const sub = on(props, 'm:subHide') ? undefined : this.argument(childNamed(element, 'm:sub'), this.smaller(style, true));
    const sup = on(props, 'm:supHide') ? undefined : this.argument(childNamed(element, 'm:sup'), this.smaller(style));
    let box: MathBox;
    if (location === 'undOvr') box = this.limits(base, sub, sup, style);
    else box = { ...this.attachScripts({ ...base, characters: true }, sub, sup, style), largeOperator: true };
    return [{ box, cls: 'operator', size: this.levelSize(style.level) }, ...operand];
  }

  private limits(base: MathBox, lower: MathBox | undefined, upper: MathBox | undefined, style: Style): MathBox {
    const k = (name: keyof MathConstants) => this.k(style, name);
    let height = base.height;
    let depth = base.depth;
    if (upper) height += Math.max(k('upperLimitBaselineRiseMin'), k('upperLimitGapMin') + upper.depth) + upper.height;
    if (lower) depth += Math.max(k('lowerLimitBaselineDropMin'), k('lowerLimitGapMin') + lower.height) + lower.depth;
    return { ...emptyBox(), characters: false, width: Math.max(base.width, upper?.width ?? 0, lower?.width ?? 0), height, depth, largeOperator: base.largeOperator };
  }

  private limit(element: XmlElement, style: Style): MathBox {
    const base = this.argument(childNamed(element, 'm:e'), style);
    const limit = this.argument(childNamed(element, 'm:lim'), this.smaller(style, element.name === 'm:limLow'));
    return element.name === 'm:limLow' ? this.limits(base, limit, undefined, style) : this.limits(base, undefined, limit, style);
  }

  private delimiters(element: XmlElement, props: XmlElement | undefined, style: Style): MathBox {
    const open = val(props, 'm:begChr') ?? '(';
    const close = val(props, 'm:endChr') ?? ')';
    const separator = val(props, 'm:sepChr') ?? '|';
    const grows = childNamed(props, 'm:grow') ? on(props, 'm:grow') : true;
    if (!grows) this.reason('bracketsDontGrowWhat');
    if (val(props, 'm:shp') === 'match') this.reason('bracketsMatchShapeWhat');
    const parts = childrenNamed(element, 'm:e').map((e) => this.argument(e, style));
    const content = emptyBox();
    parts.forEach((part) => {
      content.width += part.width;
      content.height = Math.max(content.height, part.height);
      content.depth = Math.max(content.depth, part.depth);
    });
    const axis = this.k(style, 'axisHeight');
    const needed = 2 * Math.max(content.height - axis, content.depth + axis);
    const delimiter = (ch: string) => {
      if (!ch) return emptyBox();
      if (grows && ANGLES.has(ch)) this.reason('angleBracketsGrow');
      if (!grows) return this.glyphBox(this.glyph(ch, style), style);
      const box = this.verticalVariant(ch, needed, style, 'bracketsTallerCambriaMaths', 'bracketsSizeWordsPDFs');
      const total = box.height + box.depth;
      return { ...box, height: axis + total / 2, depth: total / 2 - axis };
    };
    const boxes = [delimiter(open), ...parts.slice(1).map(() => delimiter(separator)), delimiter(close)];
    return {
      ...emptyBox(),
      characters: false,
      width: content.width + boxes.reduce((sum, b) => sum + b.width, 0),
      height: Math.max(content.height, ...boxes.map((b) => b.height)),
      depth: Math.max(content.depth, ...boxes.map((b) => b.depth)),
    };
  }

  /** Rows stacked around the axis, each as high as its tallest cell. */
  private stack(rows: MathBox[][], style: Style, columnGap: number): MathBox {
    const columns = Math.max(0, ...rows.map((r) => r.length));
    const widths = Array.from({ length: columns }, (_, c) => Math.max(0, ...rows.map((r) => r[c]?.width ?? 0)));
    const em = this.levelSize(style.level);
    const total = rows.reduce((sum, row) => sum + Math.max(0, ...row.map((b) => b.height)) + Math.max(0, ...row.map((b) => b.depth)), 0)
      + Math.max(0, rows.length - 1) * ROW_GAP * em;
    const axis = this.k(style, 'axisHeight');
    return {
      ...emptyBox(),
      characters: false,
      width: widths.reduce((a, b) => a + b, 0) + Math.max(0, columns - 1) * columnGap * em,
      height: total / 2 + axis,
      depth: total / 2 - axis,
    };
  }

  private matrix(element: XmlElement, props: XmlElement | undefined, style: Style): MathBox {
    if (contentOf(props).some((c) => !['m:mcs', 'm:ctrlPr', 'm:plcHide'].includes(c.name))) this.reason('matrixSpacedLinedUp');
    const rows = childrenNamed(element, 'm:mr').map((mr) => childrenNamed(mr, 'm:e').map((e) => this.argument(e, style, false)));
    return this.stack(rows, style, COLUMN_GAP);
  }

  private equationArray(element: XmlElement, props: XmlElement | undefined, style: Style): MathBox {
    if (contentOf(props).some((c) => !['m:ctrlPr', 'm:baseJc'].includes(c.name))) this.reason('equationArraySpacedLined');
    const rows = childrenNamed(element, 'm:e');
    const ampersands = rows.map((row) => (textOfMath(row).match(/&/g) ?? []).length);
    if (ampersands.some((n) => n > 1)) this.reason('equationArrayMoreAmpersand');
    if (ampersands.some((n) => n > 0) && ampersands.some((n) => n === 0)) this.reason('equationArrayAmpersandSome');
    return this.stack(rows.map((row) => [this.argument(row, style)]), style, 0);
  }

  private accent(element: XmlElement, props: XmlElement | undefined, style: Style): MathBox {
    const base = this.argument(childNamed(element, 'm:e'), { ...style, cramped: true });
    const ch = val(props, 'm:chr') ?? '\u0302';
    const glyph = this.glyph(ch, style);
    const u = this.unit(style);
    const variant = this.font.variants(glyph, false).find((v) => v.advance * u >= base.width - 0.01);
    const accent = this.glyphBox(variant?.glyph ?? glyph, style);
    const baseHeight = this.k(style, 'accentBaseHeight');
    return {
      ...base,
      characters: false,
      width: Math.max(base.width, accent.width),
      height: Math.max(base.height, baseHeight) + Math.max(0, accent.height - baseHeight),
    };
  }

  private bar(element: XmlElement, props: XmlElement | undefined, style: Style): MathBox {
    const base = this.argument(childNamed(element, 'm:e'), style);
    const k = (name: keyof MathConstants) => this.k(style, name);
    if (val(props, 'm:pos') === 'top') {
      return { ...base, characters: false, height: base.height + k('overbarVerticalGap') + k('overbarRuleThickness') + k('overbarExtraAscender') };
    }
    return { ...base, characters: false, depth: base.depth + k('underbarVerticalGap') + k('underbarRuleThickness') + k('underbarExtraDescender') };
  }

  private borderBox(element: XmlElement, props: XmlElement | undefined, style: Style): MathBox {
    const base = this.argument(childNamed(element, 'm:e'), style);
    if (on(props, 'm:hideLeft') || on(props, 'm:hideRight')) this.reason('boxLeftRightSide');
    if (on(props, 'm:hideTop') || on(props, 'm:hideBot')) this.reason('boxTopBottomHidden');
    const pad = this.k(style, 'overbarVerticalGap') + this.k(style, 'overbarRuleThickness');
    return { ...emptyBox(), characters: false, width: base.width + 2 * pad, height: base.height + pad, depth: base.depth + pad };
  }

  private phantom(element: XmlElement, props: XmlElement | undefined, style: Style): MathBox {
    const atoms = this.atomsOf(childNamed(element, 'm:e'), style);
    const base = this.list(atoms, style);
    if (on(props, 'm:transp') && atoms.some((a) => a.cls !== 'ordinary')) this.reason('transparentPhantomPartAtoms');
    return {
      ...emptyBox(),
      characters: false,
      width: on(props, 'm:zeroWid') ? 0 : base.width,
      height: on(props, 'm:zeroAsc') ? 0 : base.height,
      depth: on(props, 'm:zeroDesc') ? 0 : base.depth,
    };
  }

  private groupCharacter(element: XmlElement, props: XmlElement | undefined, style: Style): MathBox {
    const base = this.argument(childNamed(element, 'm:e'), style);
    const ch = val(props, 'm:chr') ?? '⏟';
    const glyph = this.glyph(ch, style);
    const u = this.unit(style);
    const variants = this.font.variants(glyph, false);
    let character: MathBox;
    const variant = variants.find((v) => v.advance * u >= base.width - 0.01);
    if (variant) character = this.glyphBox(variant.glyph, style);
    else {
      const parts = this.font.assembly(glyph, false);
      if (!parts) {
        this.reason('characterGrownOverUnderPart');
        character = this.glyphBox(variants[variants.length - 1]?.glyph ?? glyph, style);
      } else {
        const smallest = parts.filter((p) => !p.extender).reduce((sum, p) => sum + p.fullAdvance, 0) * u;
        if (smallest > base.width + 0.01) this.reason('characterGrownOverUnder');
        const boxes = parts.map((p) => this.glyphBox(p.glyph, style));
        character = { ...emptyBox(), width: Math.max(base.width, smallest), height: Math.max(...boxes.map((b) => b.height)), depth: Math.max(...boxes.map((b) => b.depth)) };
      }
    }
    const k = (name: keyof MathConstants) => this.k(style, name);
    if (val(props, 'm:pos') === 'top') {
      const rise = Math.max(k('stretchStackTopShiftUp'), base.height + k('stretchStackGapBelowMin') + character.depth);
      return { ...base, characters: false, width: Math.max(base.width, character.width), height: rise + character.height };
    }
    const drop = Math.max(k('stretchStackBottomShiftDown'), base.depth + k('stretchStackGapAboveMin') + character.height);
    return { ...base, characters: false, width: Math.max(base.width, character.width), depth: drop + character.depth };
  }
}

function textOfMath(element: XmlElement): string {
  return contentOf(element).map((child) => (child.name === 'm:t' ? textOf(child) : textOfMath(child))).join('');
}

/** Lays out one `m:oMath` or `m:oMathPara`; the paragraph form stacks its equations. */
export function layoutEquation(element: XmlElement, font: MathFont, options: EquationOptions): EquationLayout {
  const layouter = new EquationLayouter(font, options.size, options);
  const style: Style = { level: options.display ? 0 : 1, cramped: false };
  const equations = element.name === 'm:oMathPara' ? childrenNamed(element, 'm:oMath') : [element];
  let width = 0;
  let height = 0;
  let depth = 0;
  equations.forEach((equation, i) => {
    const box = layouter.list(layouter.atomsOf(equation, style), style);
    width = Math.max(width, box.width + box.italic);
    if (i === 0) {
      height = box.height;
      depth = box.depth;
    } else depth += box.height + box.depth;
  });
  return { width, height, depth, reasons: layouter.reasons };
}
