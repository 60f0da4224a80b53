// What the layout asks the measurer, and the tab rule every measurer shares.
import type { ReasonId } from '../reasons';

/** A font as the layout asks about it; sizes and spacing in points. */
export interface FontRequest {
  /** Family name; Times New Roman when absent. */
  font?: string;
  size?: number;
  /** The size the line height is taken at, when it differs from `size`. */
  lineSize?: number;
  bold?: boolean;
  italic?: boolean;
  /** Points added after every character. */
  characterSpacing?: number;
  /** Horizontal scale in percent. */
  scale?: number;
  /** The run's kerning threshold in points; absent when kerning is off. */
  kerning?: number;
  /** The run's ligature setting; absent or "none" when off. */
  ligatures?: string;
}

export interface TextHeight {
  lineHeight: number;
  descent: number;
}

export interface Measurer {
  measureWidth(text: string, request: FontRequest): number;
  measureLineHeight(request: FontRequest): number;
  measureDescent(request: FontRequest): number;
  /** The height of text drawn partly in other faces than the requested one; undefined when none is. */
  measureTextHeight(text: string, request: FontRequest): TextHeight | undefined;
  /** The first character whose width is not known. */
  unknownCharacter(text: string, request: FontRequest): string | undefined;
  /** True when the font is not in the width tables, or a reason of its own. */
  unknownFont(request: FontRequest, text: string): boolean | ReasonId;
  /** A reason why kerning or ligatures of the text cannot be trusted. */
  unknownShaping(text: string, request: FontRequest): ReasonId | undefined;
}

export const DEFAULT_FONT = 'Times New Roman';
export const DEFAULT_SIZE = 10;
const TAB_INTERVAL = 36;
const TOLERANCE = 0.01;

export function requestFont(request: FontRequest): string {
  return request.font || DEFAULT_FONT;
}

export function requestSize(request: FontRequest): number {
  return request.size ?? DEFAULT_SIZE;
}

/** Points per thousandth of an em at the request's size and horizontal scale. */
export function pointsPerUnit(request: FontRequest): number {
  return (requestSize(request) * (request.scale ?? 100)) / 100_000;
}

/** The default tab stop after a position: the next multiple of 36 points from the line start. */
export function nextTabStop(position: number): number {
  return (Math.floor((position + TOLERANCE) / TAB_INTERVAL) + 1) * TAB_INTERVAL;
}

/** Measures text cut at tabs, each piece by `piece`, each tab moving on to the next default stop. */
export function measureWithTabs(text: string, piece: (part: string) => number): number {
  if (!text.includes('\t')) return text ? piece(text) : 0;
  let position = 0;
  text.split('\t').forEach((part, i) => {
    if (i > 0) position = nextTabStop(position);
    if (part) position += piece(part);
  });
  return position;
}
