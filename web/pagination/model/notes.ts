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

/** Per section, the numbering of its footnotes and of its endnotes. */
export function noteNumbersBySection(settings: Settings, sections: readonly Section[]) {
  const footnote = override(DEFAULTS.footnote, settings.footnotePr);
  const endnote = override(DEFAULTS.endnote, settings.endnotePr);
  return sections.map((section) => ({
    footnote: override(footnote, section.footnotePr),
    endnote: override(endnote, section.endnotePr),
  }));
}

export function createNoteNumbering(numbers: ReturnType<typeof noteNumbersBySection>): NoteNumbering {
  const counted = { footnote: 0, endnote: 0 };
  const inSection = { footnote: new Map<number, number>(), endnote: new Map<number, number>() };
  return {
    reference(note, section, customMark) {
      if (customMark) return {};
      const rules = (numbers[section] ?? numbers[numbers.length - 1])?.[note] ?? DEFAULTS[note];
      counted[note]++;
      const sectionCount = (inSection[note].get(section) ?? 0) + 1;
      inSection[note].set(section, sectionCount);
      // Numbers that restart on each page are given during layout.
      if (rules.restart === 'eachPage') return {};
      const number = rules.start + (rules.restart === 'eachSect' ? sectionCount : counted[note]) - 1;
      const label = writeNumber(NUMBER_FORMATS, rules.format, number);
      if (label === undefined) return { number, label: String(number), unsupported: 'notesNumberedFormatNot' as ReasonId };
      return { number, label };
    },
  };
}
