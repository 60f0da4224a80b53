// The document model the layout works on, read from the parts of a document: resolved formatting,
// lists with their numbers, sections, notes with their numbers, and a reason for what the layout
// cannot reproduce.
import { ReasonRecorder, type Guessable, type Reason } from '../reasons';
import { attributeOf, childNamed, childrenNamed, contentOf, nameOf, type XmlElement } from '../xmlTree';
import type { Block, InlineItem } from './content';
import { remainingBindings } from './dataBinding';
import { ListCounter, readLists } from './lists';
import { createNoteNumbering, noteNumbersBySection, type NoteNumbers } from './notes';
import { endingTableReason, separatorReason } from './noteStories';
import { openPackage } from './package';
import { partsFromPackage, type EmbeddedFont, type PartsRecord } from './parts';
import { readSection, type Section } from './sections';
import { readSettings, type Settings } from './settings';
import { readBlocks, type ReadContext, type StoryKind } from './stories';
import { readStyles, themeFonts, type StyleTable } from './styles';

export interface NoteStories {
  /** note id to its blocks */
  notes: Map<string, Block[]>;
  separator?: Block[];
  continuationSeparator?: Block[];
}

export interface DocumentModel extends Guessable {
  blocks: Block[];
  /** the styles, for what the blocks leave to them: table styles, heading levels */
  styles: StyleTable;
  sections: Section[];
  headers: Map<string, Block[]>;
  footers: Map<string, Block[]>;
  footnotes: NoteStories;
  endnotes: NoteStories;
  /** the sections after which endnotes are placed */
  endnotesAfter: number[];
  /** per section */
  footnoteNumbers: NoteNumbers[];
  endnoteNumbers: NoteNumbers[];
  /** per section, the numbering of footnotes that restart on each page */
  footnotesOnEachPage: ({ start: number; format: string } | undefined)[];
  /** bookmark to the keys ("field 3") of the page references that ask for its relative position */
  relativeReferences: Map<string, string[]>;
  /** endnote ids in the order they are referred to */
  endnoteReferences: string[];
  fonts: EmbeddedFont[];
  defaultTabStop: number;
  evenAndOddHeaders: boolean;
  addsParagraphSpacing: boolean;
  breakRules: Settings['breakRules'];
  hyphenation: Settings['hyphenation'];
  compatibilityMode: number;
  suppressesTopSpacing: boolean;
  feLayout: boolean;
  decimalSymbol: string;
  /** where reading stopped, when a reason ended the pass */
  stoppedAt?: Reason;
  /** every reason met while reading */
  reasons: Reason[];
}

export interface ReadOptions {
  guess?: boolean;
}

function sectionBreaks(body: XmlElement): (XmlElement | undefined)[] {
  const breaks: (XmlElement | undefined)[] = contentOf(body)
    .filter((child) => nameOf(child) === 'w:p')
    .map((p) => childNamed(childNamed(p, 'w:pPr'), 'w:sectPr'))
    .filter((sectPr): sectPr is XmlElement => !!sectPr);
  breaks.push(childNamed(body, 'w:sectPr'));
  return breaks;
}

type StoryReader = (root: XmlElement, content: XmlElement[], last: boolean) => Block[];

/** The notes of a part; what of a note's story the layout approximates is recorded on its first or last block. */
function readNoteStories(part: XmlElement | undefined, tag: string, read: StoryReader, styles: StyleTable, recorder: ReasonRecorder): NoteStories {
  const stories: NoteStories = { notes: new Map() };
  const notes = childrenNamed(part, tag);
  for (const [i, note] of notes.entries()) {
    const blocks = read(part as XmlElement, contentOf(note), i === notes.length - 1);
    const type = attributeOf(note, 'w:type');
    const found = type === 'separator' ? separatorReason(tag, note) : type === undefined || type === 'normal' ? endingTableReason(tag, blocks, styles) : undefined;
    const at = type === 'separator' ? 0 : blocks.length - 1;
    const holder = blocks[at];
    if (found && holder && holder.kind !== 'unsupported') blocks[at] = recorder.record(holder, found);
    if (type === 'separator') stories.separator = blocks;
    else if (type === 'continuationSeparator') stories.continuationSeparator = blocks;
    else if (type !== 'continuationNotice') stories.notes.set(attributeOf(note, 'w:id') ?? '', blocks);
  }
  return stories;
}

/** Every inline item of the blocks, text boxes and table cells included, in reading order. */
export function* itemsOf(blocks: readonly Block[]): Generator<InlineItem> {
  for (const block of blocks) {
    if (block.kind === 'paragraph') {
      for (const item of block.content) {
        yield item;
        if (item.kind === 'drawing' && item.textBox) yield* itemsOf(item.textBox);
      }
    } else if (block.kind === 'table') {
      for (const row of block.rows) for (const cell of row.cells) yield* itemsOf(cell.blocks);
    }
  }
}

/** Reads the document model from a document's parts. */
export function readDocumentModel(parts: PartsRecord, options: ReadOptions = {}): DocumentModel {
  const recorder = new ReasonRecorder(options.guess ?? false);
  const styles = readStyles(parts.styles, themeFonts(parts.theme));
  const settings = readSettings(parts.settings);
  const sections: Section[] = [];
  for (const sectPr of sectionBreaks(parts.body)) sections.push(readSection(sectPr, sections[sections.length - 1], settings.gutterAtTop));
  const noteNumbers = noteNumbersBySection(settings, sections);
  const holder: Guessable = {};
  if (settings.unsupported) recorder.record(holder, settings.unsupported);
  for (const section of sections) if (section.unsupported && !recorder.stopped) recorder.record(holder, section.unsupported.id);

  const roots = [parts.body, ...parts.headers.values(), ...parts.footers.values(), parts.footnotes, parts.endnotes];
  const boundControls = new Set<XmlElement>();
  for (const root of roots) if (root) remainingBindings(root, parts.dataStores).forEach((c) => boundControls.add(c));
  const ctx: ReadContext = {
    styles, settings, recorder, boundControls,
    lists: readLists(parts.numbering, styles),
    counter: new ListCounter(),
    notes: createNoteNumbering(noteNumbers),
    pictures: parts.pictures.get(parts.body) ?? new Map(),
    story: 'body',
    section: 0,
    fieldCount: { value: 0 },
    sections,
  };
  const storyReader = (story: StoryKind) => (root: XmlElement, content: XmlElement[], lastOfPart = false) =>
    recorder.stopped ? [] : readBlocks(content, { ...ctx, story, section: 0, pictures: parts.pictures.get(root) ?? new Map(), lastOfPart });

  const blocks = recorder.stopped ? [] : readBlocks(contentOf(parts.body), ctx);
  const readParts = (map: Map<string, XmlElement>, story: StoryKind) =>
    new Map(Array.from(map, ([id, root]) => [id, storyReader(story)(root, contentOf(root))]));
  const model: DocumentModel = {
    blocks,
    styles,
    sections,
    headers: readParts(parts.headers, 'header'),
    footers: readParts(parts.footers, 'footer'),
    footnotes: readNoteStories(parts.footnotes, 'w:footnote', storyReader('footnote'), styles, recorder),
    endnotes: readNoteStories(parts.endnotes, 'w:endnote', storyReader('endnote'), styles, recorder),
    endnotesAfter: [],
    footnoteNumbers: noteNumbers.map((n) => n.footnote),
    endnoteNumbers: noteNumbers.map((n) => n.endnote),
    footnotesOnEachPage: noteNumbers.map(({ footnote }) => (footnote.restart === 'eachPage' ? { start: footnote.start, format: footnote.format } : undefined)),
    relativeReferences: new Map(),
    endnoteReferences: [],
    fonts: parts.fonts,
    defaultTabStop: settings.defaultTabStop,
    evenAndOddHeaders: settings.evenAndOddHeaders,
    addsParagraphSpacing: settings.addsParagraphSpacing,
    breakRules: settings.breakRules,
    hyphenation: settings.hyphenation,
    compatibilityMode: settings.compatibilityMode,
    suppressesTopSpacing: settings.suppressesTopSpacing,
    feLayout: settings.feLayout,
    decimalSymbol: settings.decimalSymbol,
    reasons: recorder.recorded,
  };
  if (holder.unsupported) model.unsupported = holder.unsupported;
  if (recorder.stoppedAt) model.stoppedAt = recorder.stoppedAt;
  const last = sections.length - 1;
  model.endnotesAfter = noteNumbers[last]?.endnote.position === 'sectEnd'
    ? sections.flatMap((section, index) => (index === last || !section.noEndnote ? [index] : []))
    : [last];
  for (const item of itemsOf(blocks)) {
    if (item.kind === 'field' && item.relative && item.bookmark !== undefined) {
      const keys = model.relativeReferences.get(item.bookmark) ?? [];
      keys.push(`field ${item.index}`);
      model.relativeReferences.set(item.bookmark, keys);
    } else if (item.kind === 'noteReference' && item.note === 'endnote') model.endnoteReferences.push(item.id);
  }
  return model;
}

/** Reads the document model from the bytes of a .docx package. */
export async function readPackageModel(bytes: Uint8Array, options: ReadOptions = {}): Promise<DocumentModel> {
  return readDocumentModel(partsFromPackage(await openPackage(bytes)), options);
}
