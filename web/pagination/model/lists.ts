// Lists: each numbering instance's levels, and the counters that belong to the abstract
// definitions, so that instances of one definition count on together.
import { PARAGRAPH_NUMBER_FORMATS, writeNumber } from '../numberFormats';
import type { ReasonId } from '../reasons';
import { attributeOf, childNamed, childrenNamed, type XmlElement } from '../xmlTree';
import {
  isOn, readParagraphProperties, readRunProperties, toggle, twips, type ParagraphProperties, type RunProperties, type ThemeFonts,
} from './properties';
import type { StyleTable } from './styles';

export interface ListLevel {
  format: string;
  text: string;
  suffix: 'tab' | 'space' | 'nothing';
  start: number;
  alignment: 'left' | 'center' | 'right';
  /** `both`, taken as left */
  justified?: boolean;
  /** 1-based level after which this one restarts; 0 never */
  restart?: number;
  legal: boolean;
  legacy?: { space?: number; indent?: number };
  paragraphStyle?: string;
  paragraph: ParagraphProperties;
  run: RunProperties;
  unsupported?: ReasonId;
}

export interface ListInstance {
  numId: string;
  abstractId: string;
  levels: ListLevel[];
  /** start overrides by level */
  starts: Map<number, number>;
  unsupported?: ReasonId;
}

const ALIGN: Record<string, ListLevel['alignment']> = { left: 'left', start: 'left', center: 'center', right: 'right', end: 'right' };

function readLevel(lvl: XmlElement, theme: ThemeFonts): ListLevel {
  const val = (name: string) => attributeOf(childNamed(lvl, name), 'w:val');
  const jc = val('w:lvlJc') ?? 'left';
  const suffix = val('w:suff');
  const level: ListLevel = {
    format: val('w:numFmt') ?? 'decimal',
    text: val('w:lvlText') ?? '',
    suffix: suffix === 'space' || suffix === 'nothing' ? suffix : 'tab',
    start: Number(val('w:start') ?? 0),
    alignment: ALIGN[jc] ?? 'left',
    legal: isOn(childNamed(lvl, 'w:isLgl')) ?? false,
    paragraph: readParagraphProperties(childNamed(lvl, 'w:pPr')),
    run: readRunProperties(childNamed(lvl, 'w:rPr'), theme),
  };
  if (jc === 'both') level.justified = true;
  else if (!ALIGN[jc]) level.unsupported = 'listNumberAlignedWay';
  const restart = val('w:lvlRestart');
  if (restart !== undefined) level.restart = Number(restart);
  const style = val('w:pStyle');
  if (style !== undefined) level.paragraphStyle = style;
  const legacy = childNamed(lvl, 'w:legacy');
  if (legacy && toggle(attributeOf(legacy, 'w:legacy') ?? 'on')) {
    level.legacy = { space: twips(legacy, 'w:legacySpace'), indent: twips(legacy, 'w:legacyIndent') };
    if (level.suffix !== 'tab' || level.alignment !== 'left') level.unsupported = 'listNumberedWord6Numbered';
  }
  return level;
}

function levelsOf(element: XmlElement | undefined, theme: ThemeFonts): ListLevel[] {
  const levels: ListLevel[] = [];
  for (const lvl of childrenNamed(element, 'w:lvl')) {
    const index = Number(attributeOf(lvl, 'w:ilvl') ?? 0);
    if (index >= 0 && index <= 8) levels[index] = readLevel(lvl, theme);
  }
  return levels;
}

/** Every `w:num` of the numbering part, with list-style links followed to the style's own list. */
export function readLists(numbering: XmlElement | undefined, styles: StyleTable): Map<string, ListInstance> {
  const abstracts = new Map(childrenNamed(numbering, 'w:abstractNum').map((a) => [attributeOf(a, 'w:abstractNumId') ?? '', a]));
  const nums = new Map(childrenNamed(numbering, 'w:num').map((n) => [attributeOf(n, 'w:numId') ?? '', n]));
  const abstractOf = (num: XmlElement | undefined) => attributeOf(childNamed(num, 'w:abstractNumId'), 'w:val') ?? '';
  const instances = new Map<string, ListInstance>();
  for (const [numId, num] of nums) {
    let abstractId = abstractOf(num);
    let abstract = abstracts.get(abstractId);
    let unsupported: ReasonId | undefined;
    const link = attributeOf(childNamed(abstract, 'w:numStyleLink'), 'w:val');
    if (link !== undefined) {
      const linkedNumId = styles.styles.get(link)?.list?.numId;
      const linkedNum = linkedNumId === undefined ? undefined : nums.get(linkedNumId);
      const linked = linkedNum && abstracts.get(abstractOf(linkedNum));
      if (!linked || childNamed(linked, 'w:numStyleLink')) unsupported = 'listDefinedListStyle';
      else {
        if (childrenNamed(linkedNum, 'w:lvlOverride').some((o) => childNamed(o, 'w:lvl'))) unsupported = 'listDefinedListStyleOwn';
        abstractId = abstractOf(linkedNum);
        abstract = linked;
      }
    }
    const levels = levelsOf(abstract, styles.theme);
    const starts = new Map<number, number>();
    for (const override of childrenNamed(num, 'w:lvlOverride')) {
      const index = Number(attributeOf(override, 'w:ilvl') ?? 0);
      const replaced = childNamed(override, 'w:lvl');
      if (replaced) levels[index] = readLevel(replaced, styles.theme);
      const start = attributeOf(childNamed(override, 'w:startOverride'), 'w:val');
      if (start !== undefined) starts.set(index, Number(start));
    }
    instances.set(numId, { numId, abstractId, levels, starts, ...(unsupported ? { unsupported } : {}) });
  }
  return instances;
}

export interface ListNumber {
  text: string;
  level: ListLevel;
  unsupported?: ReasonId;
}

/** Counts list paragraphs in reading order. */
export class ListCounter {
  private readonly counts = new Map<string, (number | undefined)[]>();
  private readonly startedInstances = new Set<string>();

  /** Counts one paragraph of the instance at the level, and writes its number. */
  next(instance: ListInstance, levelIndex: number): ListNumber | undefined {
    const level = instance.levels[levelIndex];
    if (!level) return undefined;
    const counts = this.counts.get(instance.abstractId) ?? [];
    this.counts.set(instance.abstractId, counts);
    const firstReach = `${instance.numId}:${levelIndex}`;
    const override = instance.starts.get(levelIndex);
    if (override !== undefined && !this.startedInstances.has(firstReach)) counts[levelIndex] = override;
    else counts[levelIndex] = (counts[levelIndex] ?? level.start - 1) + 1;
    this.startedInstances.add(firstReach);
    for (let deeper = levelIndex + 1; deeper < 9; deeper++) {
      const restart = instance.levels[deeper]?.restart;
      const keeps = restart === 0 || (restart !== undefined && restart - 1 < levelIndex && restart - 1 <= deeper);
      if (!keeps) counts[deeper] = undefined;
    }
    return this.write(instance, level, counts);
  }

  private write(instance: ListInstance, level: ListLevel, counts: readonly (number | undefined)[]): ListNumber {
    let unsupported: ReasonId | undefined = level.unsupported ?? instance.unsupported;
    const text = level.text.replace(/%([1-9])/g, (_, digit: string) => {
      const index = Number(digit) - 1;
      const referenced = instance.levels[index];
      if (!referenced) return '';
      let count = counts[index];
      if (count === undefined) {
        if (instance.starts.has(index)) unsupported ??= 'listNumberLevelNot';
        count = referenced.start;
      }
      const written = writeNumber(PARAGRAPH_NUMBER_FORMATS, level.legal ? 'decimal' : referenced.format, count);
      if (written === undefined) {
        unsupported ??= 'listNumberFormatNot';
        return String(count);
      }
      return written;
    });
    return { text, level, ...(unsupported ? { unsupported } : {}) };
  }
}
