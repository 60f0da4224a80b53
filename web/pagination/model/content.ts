// The items a paragraph is laid out from, and the blocks (paragraphs and tables) of a story.
import type { Reason, UnsupportedItem } from '../reasons';
import type { FieldInstruction } from './fields';
import type { ListLevel } from './lists';
import type { PictureSize } from './pictures';
import type { TextFrame } from './textFrames';
import type { ParagraphProperties, RunProperties } from './properties';
import type { XmlElement } from '../xmlTree';

export type FontSlot = 'ascii' | 'highAnsi' | 'eastAsia' | 'complexScript';

/** Characters of one run in one font slot. */
export interface TextItem {
  kind: 'text';
  text: string;
  slot: FontSlot;
  font: string;
  /** the size the text is drawn at, points */
  size: number;
  /** the size its line is measured with, before raising, lowering or small capitals reduce it */
  lineSize: number;
  bold: boolean;
  italic: boolean;
  run: RunProperties;
}

export interface NoteReference {
  kind: 'noteReference';
  note: 'footnote' | 'endnote';
  id: string;
  /** its number in reading order; absent for a reference with its own mark, or numbered per page */
  number?: number;
  label?: string;
  /** its section numbers footnotes afresh on each page: the layout gives its number */
  numberedOnEachPage?: boolean;
  run: RunProperties;
}

export interface FieldItem extends FieldInstruction {
  kind: 'field';
  /** the field's number in document order */
  index: number;
  run: RunProperties;
}

export interface DrawingItem {
  kind: 'drawing';
  inline: boolean;
  /** points, as the drawing gives them */
  width?: number;
  height?: number;
  picture?: PictureSize;
  element: XmlElement;
  textBox?: Block[];
  unsupported?: Reason;
}

export type InlineItem =
  | TextItem
  | NoteReference
  | FieldItem
  | DrawingItem
  | { kind: 'tab'; run: RunProperties }
  /** the number of the note this story is, at its start */
  | { kind: 'noteMark'; run: RunProperties }
  | { kind: 'break'; type: 'page' | 'column' | 'line'; run: RunProperties }
  | { kind: 'bookmark'; name: string }
  | { kind: 'equation' | 'ruby' | 'fitText'; element: XmlElement; run?: RunProperties; unsupported?: Reason }
  | UnsupportedItem;

export interface ListNumberItem {
  /** the list instance the paragraph is numbered in */
  numId: string;
  text: string;
  level: ListLevel;
  run: RunProperties;
}

export interface Paragraph {
  kind: 'paragraph';
  section: number;
  style?: string;
  properties: ParagraphProperties;
  mark: RunProperties;
  list?: ListNumberItem;
  frame?: XmlElement;
  /** the frame Word lifts the paragraph out of the flow in, to be placed against the block after it */
  textFrame?: TextFrame;
  content: InlineItem[];
  /** the paragraph ends its section */
  endsSection?: boolean;
  unsupported?: Reason;
}

export interface TableCell {
  width?: number;
  gridSpan: number;
  verticalMerge?: 'restart' | 'continue';
  blocks: Block[];
  element: XmlElement;
}

export interface TableRow {
  height?: { value: number; rule: 'atLeast' | 'exact' | 'auto' };
  header: boolean;
  cantSplit: boolean;
  cells: TableCell[];
}

export interface Table {
  kind: 'table';
  section: number;
  style?: string;
  /** grid column widths, points */
  grid: number[];
  width?: { value: number; type: string };
  rows: TableRow[];
  element: XmlElement;
  unsupported?: Reason;
}

export type Block = Paragraph | Table | UnsupportedItem;
