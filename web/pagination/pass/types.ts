// What a layout pass takes and what it gives back: the pages it made and where every marker landed.
import type { MathFont } from '../equations/mathFont';
import type { LineContext } from '../lines';
import type { Measurer } from '../metrics/measurer';
import type { HeaderKind } from '../model/sections';
import type { Reason } from '../reasons';

export interface Place {
  page: number;
  pageNumber: number;
  text: string;
  section: number;
  order: number;
}

export type BodyEntry =
  | { kind: 'line'; block: number; text: string; x: number; y: number; width: number; height: number; textWidth: number }
  | { kind: 'row'; block: number; row: number; y: number; height: number };

export interface PageRecord {
  pageNumber?: string;
  section: number;
  width: number;
  height: number;
  textRunsDown?: boolean;
  header?: HeaderKind;
  footer?: HeaderKind;
  body: BodyEntry[];
  footnotes: { noteNumber: string; content: string }[];
  endnotes: { noteNumber: string; content: string }[];
  guesses: string[];
}

export interface PassResult {
  bookmarks: Map<string, string>;
  places: Map<string, Place>;
  bookmarkNumbers: Map<string, number>;
  relativePositions: Map<string, string[]>;
  pageCount?: number;
  sectionPageCounts: (number | undefined)[];
  pages: PageRecord[];
  guesses: { reason: string; page: number }[];
  stoppedAt?: Reason;
}

export interface PassOptions {
  measurer: Measurer;
  guess: boolean;
  mathFont?: MathFont;
  previous?: PassResult;
  /** the places of all passes before, by key */
  earlier?: Map<string, Place>;
  /** the most restarts a pass may make before it counts as a fault */
  maxRestarts?: number;
  /** a font's average character width in points, where the width tables know it */
  averageWidth?: LineContext['averageWidth'];
}
