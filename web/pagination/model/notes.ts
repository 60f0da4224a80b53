// Footnote and endnote numbering: the document's note properties, overridden per section, and
// the number of each reference in reading order.
import { NUMBER_FORMATS, writeNumber } from '../numberFormats';
import type { ReasonId } from '../reasons';
import { attributeOf, childNamed, type XmlElement } from '../xmlTree';
import type { Section } from './sections';
import type { Settings } from './settings';
import type { NoteNumbering } from './stories';

export type NoteRestart = 'continuous' | 'eachSect' | 'eachPage';

export interface NoteNumbers {
  format: string;
  start: number;
  restart: NoteRestart;
  position: string;
}

const DEFAULTS: Record<'footnote' | 'endnote', NoteNumbers> = {
  footnote: { format: 'decimal', start: 1, restart: 'continuous', position: 'pageBottom' },
  endnote: { format: 'lowerRoman', start: 1, restart: 'continuous', position: 'docEnd' },
};

function override(base: NoteNumbers, pr: XmlElement | undefined): NoteNumbers {
  const val = (name: string) => attributeOf(childNamed(pr, name), 'w:val');
  const restart = val('w:numRestart');
  return {
    format: val('w:numFmt') ?? base.format,
    start: val('w:numStart') !== undefined ? Number(val('w:numStart')) : base.start,
    restart: restart === 'eachSect' || restart === 'eachPage' || restart === 'continuous' ? restart : base.restart,
    position: val('w:pos') ?? base.position,
  };
}

const startsOwnPage = (section: Section | undefined) => section !== undefined && section.start !== 'continuous' && section.start !== 'nextColumn';

/** Per section, the numbering of its footnotes and of its endnotes. */
export function noteNumbersBySection(settings: Settings, sections: readonly Section[]) {
  const footnote = override(DEFAULTS.footnote, settings.footnotePr);
  const endnote = override(DEFAULTS.endnote, settings.endnotePr);
  const numbers = sections.map((section) => ({
    footnote: override(footnote, section.footnotePr),
    endnote: override(endnote, section.endnotePr),
  }));
  // Where endnotes go is the last section's to say, as the model places them.
  const endnotesAtSectionEnds = numbers[numbers.length - 1]?.endnote.position === 'sectEnd';
  return numbers.map((rules, i) => ({
    ...rules,
    approximated: {
      footnote: footnotePlacement(rules.footnote, sections[i]),
      endnote: endnotePlacement(rules.endnote, endnotesAtSectionEnds && !sections[i].noEndnote && startsOwnPage(sections[i + 1])),
    },
  }));
}

/** What the layout approximates of where a section's footnotes go. */
function footnotePlacement(rules: NoteNumbers, section: Section): ReasonId | undefined {
  if (rules.position !== 'pageBottom' && rules.position !== 'beneathText') return 'footnotesPutElsewhereBottom';
  if (rules.position === 'beneathText' && section.columns.length > 1) return 'footnotesBelowTextColumns';
  return undefined;
}

/** What the layout approximates of a section's endnotes: numbers per page, or their place before a section's own page. */
function endnotePlacement(rules: NoteNumbers, beforeOwnPage: boolean): ReasonId | undefined {
  if (rules.restart === 'eachPage') return 'endnotesNumberedAfreshEach';
  return beforeOwnPage ? 'endnotesEndSectionBefore' : undefined;
}

export function createNoteNumbering(numbers: ReturnType<typeof noteNumbersBySection>): NoteNumbering {
  const counted = { footnote: 0, endnote: 0 };
  const inSection = { footnote: new Map<number, number>(), endnote: new Map<number, number>() };
  const rulesOf = (section: number) => numbers[section] ?? numbers[numbers.length - 1];
  return {
    footnotesOnEachPage: (section) => rulesOf(section)?.footnote.restart === 'eachPage',
    reference(note, section, customMark) {
      const sectionNumbers = rulesOf(section);
      const approximated = sectionNumbers?.approximated[note];
      const withReason = <T extends object>(found: T) => (approximated ? { ...found, unsupported: approximated } : found);
      if (customMark) return withReason({});
      const rules = sectionNumbers?.[note] ?? DEFAULTS[note];
      counted[note]++;
      const sectionCount = (inSection[note].get(section) ?? 0) + 1;
      inSection[note].set(section, sectionCount);
      // Footnote numbers that restart on each page are given during layout; endnotes are numbered on.
      if (rules.restart === 'eachPage' && note === 'footnote') return withReason({ onEachPage: true });
      const number = rules.start + (rules.restart === 'eachSect' ? sectionCount : counted[note]) - 1;
      const label = writeNumber(NUMBER_FORMATS, rules.format, number);
      if (label === undefined) return { number, label: String(number), unsupported: 'notesNumberedFormatNot' as ReasonId };
      return withReason({ number, label });
    },
  };
}
