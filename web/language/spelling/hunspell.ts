// A speller that reads Hunspell's .aff and .dic files: affix rules with conditions, flag modes and
// aliases, the special flags, compounds, input conversion and replacement tables. Words are found
// by looking affixes up by the text they add, never by trying every rule.
import { candidateEdits, capitaliseLike, keepsCase } from './suggestions';

type FlagMode = 'char' | 'long' | 'num' | 'utf8';
type FlagSet = ReadonlySet<string>;

interface AffixRule {
  flag: string;
  strip: string;
  add: string;
  cond: RegExp | null;
  cross: boolean;
  cont: FlagSet;
}

interface CompoundRules {
  flag: string;
  begin: string;
  middle: string;
  end: string;
  min: number;
}

const NO_FLAGS: FlagSet = new Set();
const DEFAULT_TRY = 'esianrtolcdupmghbfvkwzxyjq';
/** Time given to generated candidates of one word; replacement-table candidates are not timed. */
const SUGGEST_BUDGET_MS = 120;

function lines(text: string): string[] {
  return text.split('\n').map((line) => (line.endsWith('\r') ? line.slice(0, -1) : line));
}

function stripComment(line: string): string {
  return line.replace(/\s+#.*$/, '').trim();
}

/** A condition as a regular expression; only bracket groups keep their meaning, so no .aff text can build a backtracking pattern. */
function compileCondition(condition: string, suffix: boolean): RegExp | null {
  if (condition === '' || condition === '.') return null;
  let pattern = '';
  for (let i = 0; i < condition.length; i++) {
    const ch = condition[i];
    if (ch === '[') {
      const close = condition.indexOf(']', i + 1);
      if (close < 0) return null;
      pattern += condition.slice(i, close + 1).replace(/\\/g, '\\\\');
      i = close;
    } else if (ch === '.') {
      pattern += '.';
    } else {
      pattern += ch.replace(/[\\^$.*+?()[\]{}|/-]/gu, '\\$&');
    }
  }
  try {
    return new RegExp(suffix ? `(?:${pattern})$` : `^(?:${pattern})`, 'u');
  } catch {
    return null;
  }
}

function pushTo<K, V>(map: Map<K, V[]>, key: K, value: V): void {
  const list = map.get(key);
  if (list) list.push(value);
  else map.set(key, [value]);
}

/** The roots a search has found; a search for any root says when it may stop. */
class RootSearch {
  readonly roots: string[] = [];

  constructor(private readonly firstOnly: boolean) {}

  /** Records a root; true when the search may stop. */
  add(root: string): boolean {
    this.roots.push(root);
    return this.firstOnly;
  }

  get done(): boolean {
    return this.firstOnly && this.roots.length > 0;
  }
}

function capitalise(word: string): string {
  const first = String.fromCodePoint(word.codePointAt(0) ?? 0);
  return word ? first.toUpperCase() + word.slice(first.length) : word;
}

export class HunspellSpeller {
  private readonly words = new Map<string, FlagSet[]>();
  private readonly sfx = new Map<string, AffixRule[]>();
  private readonly pfx = new Map<string, AffixRule[]>();
  /** Suffix rules by each flag of their continuation: the outer half of a twofold suffix. */
  private readonly sfxContinuing = new Map<string, AffixRule[]>();
  private maxSfx = 0;
  private maxPfx = 0;
  private mode: FlagMode = 'char';
  private readonly aliases: FlagSet[] = [];
  private needAffix = '';
  private forbidden = '';
  private onlyInCompound = '';
  private readonly compound: CompoundRules = { flag: '', begin: '', middle: '', end: '', min: 3 };
  private readonly iconv: [string, string][] = [];
  private ignore = '';
  private readonly rep: [string, string][] = [];
  private tryChars = '';
  readonly size: number;

  constructor(affText: string, dicText: string) {
    this.readAff(affText);
    this.size = this.readDic(dicText);
  }

  // ---- Reading the files -------------------------------------------------------------------

  private readAff(text: string): void {
    const affLines = lines(text);
    for (const line of affLines) {
      const mode = /^FLAG\s+(\S+)/.exec(line)?.[1];
      if (mode) this.mode = mode === 'long' ? 'long' : mode === 'num' ? 'num' : mode.toUpperCase() === 'UTF-8' ? 'utf8' : 'char';
    }
    const crossOf = new Map<string, boolean>();
    const rules: { suffix: boolean; rule: AffixRule }[] = [];
    for (const raw of affLines) {
      const line = stripComment(raw);
      if (!line || line.startsWith('#')) continue;
      const fields = line.split(/\s+/);
      const [key, value = ''] = fields;
      switch (key) {
        case 'AF':
          if (fields.length === 2 && /^\d+$/.test(value) && this.aliases.length === 0) break;
          this.aliases.push(new Set(this.parseFlags(value)));
          break;
        case 'NEEDAFFIX':
        case 'PSEUDOROOT':
          this.needAffix = value;
          break;
        case 'FORBIDDENWORD':
          this.forbidden = value;
          break;
        case 'ONLYINCOMPOUND':
          this.onlyInCompound = value;
          break;
        case 'COMPOUNDFLAG':
          this.compound.flag = value;
          break;
        case 'COMPOUNDBEGIN':
          this.compound.begin = value;
          break;
        case 'COMPOUNDMIDDLE':
          this.compound.middle = value;
          break;
        case 'COMPOUNDEND':
          this.compound.end = value;
          break;
        case 'COMPOUNDMIN': {
          const min = Number.parseInt(value, 10);
          this.compound.min = Math.max(1, Number.isFinite(min) ? min : 3);
          break;
        }
        case 'IGNORE':
          this.ignore = value;
          break;
        case 'TRY':
          this.tryChars = value;
          break;
        case 'ICONV':
          if (fields.length >= 3) this.iconv.push([fields[1], fields[2]]);
          break;
        case 'REP':
          if (fields.length >= 3) this.rep.push([fields[1].replace(/_/g, ' '), fields[2].replace(/_/g, ' ')]);
          break;
        case 'SFX':
        case 'PFX': {
          if (fields.length < 4) break;
          const classKey = `${key} ${fields[1]}`;
          if (fields.length === 4 && (fields[2] === 'Y' || fields[2] === 'N') && /^\d+$/.test(fields[3])) {
            crossOf.set(classKey, fields[2] === 'Y');
            break;
          }
          const [added, continuation = ''] = fields[3].split('/');
          const suffix = key === 'SFX';
          rules.push({
            suffix,
            rule: {
              flag: fields[1],
              strip: fields[2] === '0' ? '' : fields[2],
              add: added === '0' ? '' : added,
              cond: compileCondition(fields[4] ?? '.', suffix),
              cross: crossOf.get(classKey) ?? false,
              cont: this.flagsOf(continuation),
            },
          });
          break;
        }
      }
    }
    for (const { suffix, rule } of rules) this.addRule(suffix, { ...rule, strip: this.clean(rule.strip), add: this.clean(rule.add) });
  }

  private addRule(suffix: boolean, rule: AffixRule): void {
    if (suffix) {
      pushTo(this.sfx, rule.add, rule);
      this.maxSfx = Math.max(this.maxSfx, rule.add.length);
      for (const flag of rule.cont) pushTo(this.sfxContinuing, flag, rule);
    } else {
      pushTo(this.pfx, rule.add, rule);
      this.maxPfx = Math.max(this.maxPfx, rule.add.length);
    }
  }

  /** The flags written in a field, by the file's flag mode. */
  private parseFlags(field: string): string[] {
    if (!field) return [];
    switch (this.mode) {
      case 'long':
        return field.match(/[\s\S]{1,2}/g) ?? [];
      case 'num':
        return field.split(',').filter((flag) => /^\d+$/.test(flag) && Number(flag) < 65536).map((flag) => String(Number(flag)));
      case 'utf8':
        return [...field];
      default:
        return field.split('');
    }
  }

  /** A field's flags, through the alias table when the file has one. */
  private flagsOf(field: string): FlagSet {
    if (!field) return NO_FLAGS;
    if (this.aliases.length > 0 && /^\d+$/.test(field)) return this.aliases[Number(field) - 1] ?? NO_FLAGS;
    return new Set(this.parseFlags(field));
  }

  private readDic(text: string): number {
    const dicLines = lines(text);
    let size = 0;
    const first = /^\s*\d+\s*$/.test(dicLines[0] ?? '') ? 1 : 0;
    for (let i = first; i < dicLines.length; i++) {
      const line = dicLines[i];
      if (!line || line.startsWith('\t') || line.startsWith('#')) continue;
      let word = '';
      let at = 0;
      while (at < line.length && line[at] !== '/' && !/\s/.test(line[at])) {
        if (line[at] === '\\' && at + 1 < line.length) at++;
        word += line[at++];
      }
      word = this.clean(word);
      if (!word) continue;
      let flags = '';
      if (line[at] === '/') flags = /^[^\s]*/.exec(line.slice(at + 1))?.[0] ?? '';
      pushTo(this.words, word, this.flagsOf(flags));
      size++;
    }
    return size;
  }

  /** A word as the dictionary stores it: input conversions applied, ignored characters removed. */
  private clean(word: string): string {
    let out = word;
    for (const [from, to] of this.iconv) if (out.includes(from)) out = out.split(from).join(to);
    if (this.ignore) for (const ch of this.ignore) if (out.includes(ch)) out = out.split(ch).join('');
    return out;
  }

  // ---- Analysis ------------------------------------------------------------------------------

  private hasFlag(flags: FlagSet, flag: string): boolean {
    return flag !== '' && flags.has(flag);
  }

  /** Whether every homonym of the word is forbidden (a word not in the dictionary is not). */
  private isForbidden(word: string): boolean {
    const homonyms = this.words.get(word);
    return !!homonyms && this.forbidden !== '' && homonyms.every((flags) => flags.has(this.forbidden));
  }

  /** Whether the dictionary has the word with a homonym carrying every flag named and not forbidden. */
  /** Whether the dictionary has the word with a homonym carrying the flags named and not forbidden. */
  private hasWith(word: string, flag: string, second?: string): boolean {
    const homonyms = this.words.get(word);
    if (!homonyms) return false;
    for (const set of homonyms) {
      if (set.has(flag) && (second === undefined || set.has(second)) && !this.hasFlag(set, this.forbidden)) return true;
    }
    return false;
  }

  /**
   * Whether a form made by this rule may stand as a word of its own: a rule may say that what it
   * makes needs a further affix or lives only inside compounds (German joints such as "Abstell-").
   */
  private standsAlone(rule: AffixRule): boolean {
    return !this.hasFlag(rule.cont, this.onlyInCompound) && !this.hasFlag(rule.cont, this.needAffix);
  }

  private suffixRoots(word: string, found: RootSearch, crossWith: string | null, inCompound: boolean): void {
    const limit = Math.min(this.maxSfx, word.length - 1);
    for (let a = 0; a <= limit; a++) {
      const rules = this.sfx.get(word.slice(word.length - a));
      if (!rules) continue;
      for (const rule of rules) {
        if (crossWith !== null && !rule.cross) continue;
        if (!inCompound && !this.standsAlone(rule)) continue;
        const candidate = word.slice(0, word.length - a) + rule.strip;
        if (!candidate || (rule.cond && !rule.cond.test(candidate))) continue;
        if (crossWith !== null) {
          if (this.hasWith(candidate, rule.flag, crossWith) && found.add(candidate)) return;
          continue;
        }
        if (this.hasWith(candidate, rule.flag) && found.add(candidate)) return;
        for (const inner of this.sfxContinuing.get(rule.flag) ?? []) if (this.affixRoot(candidate, inner, found)) return;
      }
    }
  }

  /** The root of a word under one suffix rule, when there is one; true when the search may stop. */
  private affixRoot(word: string, rule: AffixRule, found: RootSearch): boolean {
    if (!word.endsWith(rule.add) || word.length <= rule.add.length) return false;
    const candidate = word.slice(0, word.length - rule.add.length) + rule.strip;
    return !!candidate && (!rule.cond || rule.cond.test(candidate)) && this.hasWith(candidate, rule.flag) && found.add(candidate);
  }

  private prefixRoots(word: string, found: RootSearch, inCompound: boolean): void {
    const limit = Math.min(this.maxPfx, word.length - 1);
    for (let a = 0; a <= limit; a++) {
      const rules = this.pfx.get(word.slice(0, a));
      if (!rules) continue;
      for (const rule of rules) {
        if (!inCompound && !this.standsAlone(rule)) continue;
        const candidate = rule.strip + word.slice(a);
        if (!candidate || (rule.cond && !rule.cond.test(candidate))) continue;
        if (this.hasWith(candidate, rule.flag) && found.add(candidate)) return;
        if (rule.cross) {
          this.suffixRoots(candidate, found, rule.flag, inCompound);
          if (found.done) return;
        }
        for (const outer of this.sfxContinuing.get(rule.flag) ?? []) if (this.affixRoot(candidate, outer, found)) return;
      }
    }
  }

  /** The roots of a cleaned word, alone or as a part of a compound; none for a forbidden one. */
  private searchRoots(word: string, found: RootSearch, inCompound: boolean): string[] {
    if (!word) return found.roots;
    const homonyms = this.words.get(word);
    if (homonyms && this.isForbidden(word)) return found.roots;
    if (homonyms?.some((flags) => !this.hasFlag(flags, this.needAffix) && !this.hasFlag(flags, this.onlyInCompound) && !this.hasFlag(flags, this.forbidden))) {
      if (found.add(word)) return found.roots;
    }
    this.suffixRoots(word, found, null, inCompound);
    if (!found.done) this.prefixRoots(word, found, inCompound);
    return found.roots;
  }

  /** Whether a cleaned word has any root: the search stops at the first. */
  private hasRoot(word: string, inCompound = false): boolean {
    return this.searchRoots(word, new RootSearch(true), inCompound).length > 0;
  }

  roots(word: string): string[] {
    return [...new Set(this.searchRoots(this.clean(word), new RootSearch(false), false))];
  }

  /** Whether a piece may stand in a compound: it has roots, or the dictionary keeps it for compounds only. */
  private isCompoundPart(part: string): boolean {
    return this.hasRoot(part, true) || (this.onlyInCompound !== '' && this.hasWith(part, this.onlyInCompound));
  }

  private compoundOk(word: string, depth: number): boolean {
    if (!this.compound.flag && !this.compound.begin) return false;
    const r = Math.max(3, this.compound.min);
    if (word.length < 2 * r || depth > 1) return false;
    for (let split = r; split <= word.length - r; split++) {
      const first = word.slice(0, split);
      const second = word.slice(split);
      const firstOk =
        this.isCompoundPart(first) ||
        this.isCompoundPart(capitalise(first)) ||
        (first.length > r && first.endsWith('s') && this.isCompoundPart(first.slice(0, -1)));
      if (!firstOk) continue;
      if (this.isCompoundPart(second) || this.isCompoundPart(capitalise(second)) || this.compoundOk(capitalise(second), depth + 1)) return true;
    }
    return false;
  }

  private known(word: string): boolean {
    return this.hasRoot(word) || this.compoundOk(word, 0);
  }

  check(word: string): boolean {
    const clean = this.clean(word);
    if (!clean) return false;
    if (this.isForbidden(clean)) return false;
    if (this.known(clean)) return true;
    const lower = clean.toLowerCase();
    if (lower === clean) return false;
    const allUpper = clean === clean.toUpperCase();
    const capitalised = clean === capitalise(lower);
    if ((allUpper || capitalised) && !this.isForbidden(lower) && this.known(lower)) return true;
    const recapitalised = capitalise(lower);
    return allUpper && recapitalised !== clean && !this.isForbidden(recapitalised) && this.known(recapitalised);
  }

  /** A suggestion is whole words the speller accepts; a replacement may make two. */
  private acceptable(candidate: string): boolean {
    return candidate.split(' ').every((part) => part !== '' && this.check(part));
  }

  suggest(word: string, max = 6, now: () => number = () => performance.now()): string[] {
    const accepted: string[] = [];
    const offer = (candidate: string): void => {
      if (!candidate || candidate.startsWith('-') || candidate.endsWith('-') || candidate === word || accepted.includes(candidate) || !keepsCase(word, candidate)) return;
      if (this.acceptable(candidate)) accepted.push(candidate);
    };
    for (const [from, to] of this.rep) {
      for (let at = word.indexOf(from); at >= 0 && from; at = word.indexOf(from, at + 1)) {
        offer(word.slice(0, at) + to + word.slice(at + from.length));
        if (accepted.length >= max) return capitaliseLike(word, accepted);
      }
    }
    const started = now();
    for (const candidate of candidateEdits(word, this.tryChars || DEFAULT_TRY)) {
      if (accepted.length >= max || now() - started > SUGGEST_BUDGET_MS) break;
      if (candidate.includes(' ') && candidate.split(' ').some((half) => [...half].length < 2)) continue;
      offer(candidate);
    }
    return capitaliseLike(word, accepted);
  }
}
