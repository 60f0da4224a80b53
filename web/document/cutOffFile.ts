// A thesis file that ends before its text does (a save cut off by a full disk, a copy
// interrupted): told apart from other unreadable files, and read as far as it goes, so the
// thesis it belonged to can still be named.
import { i18nMark } from '../i18n';

export const INCOMPLETE_FILE_MESSAGE = i18nMark('Il file della tesi è incompleto: si interrompe prima della fine.');

/** How every thesis file and every sealed one begins. */
const THESIS_START = /^\s*\{\s*"(?:format"\s*:\s*"scriptor"|scriptor"\s*:\s*"encrypted")/;

export class IncompleteThesisFile extends Error {
  /** What the file still says about its thesis (id, meta) before it breaks off. */
  readonly head: Record<string, unknown>;
  constructor(text: string) {
    super(INCOMPLETE_FILE_MESSAGE);
    this.name = 'IncompleteThesisFile';
    this.head = readableHead(text);
  }
}

/** Whether a text that did not parse begins as a thesis file does: it was cut short. */
export function isCutOffThesis(text: string): boolean {
  return THESIS_START.test(text);
}

/** The index just past the JSON string that opens at `at`, or -1 when the text ends first. */
function stringEnd(text: string, at: number): number {
  for (let i = at + 1; i < text.length; i++) {
    if (text[i] === '\\') i++;
    else if (text[i] === '"') return i + 1;
  }
  return -1;
}

/** The index just past the JSON value that starts at `at`, or -1 when the text ends first. */
function valueEnd(text: string, at: number): number {
  if (text[at] === '"') return stringEnd(text, at);
  if (text[at] !== '{' && text[at] !== '[') {
    const end = text.slice(at).search(/[,}\]\s]/);
    return end < 0 ? -1 : at + end;
  }
  let depth = 0;
  for (let i = at; i < text.length; i++) {
    const c = text[i];
    if (c === '"') {
      i = stringEnd(text, i) - 1;
      if (i < 0) return -1;
    } else if (c === '{' || c === '[') depth++;
    else if (c === '}' || c === ']') {
      depth--;
      if (depth === 0) return i + 1;
    }
  }
  return -1;
}

const skipBlanks = (text: string, at: number) => at + (text.slice(at).match(/^\s*/)?.[0].length ?? 0);

/** The top-level keys whose values the text holds whole, read up to where it breaks off. */
export function readableHead(text: string): Record<string, unknown> {
  const head: Record<string, unknown> = {};
  let at = skipBlanks(text, 0);
  if (text[at] !== '{') return head;
  at++;
  for (;;) {
    at = skipBlanks(text, at);
    const keyEnd = text[at] === '"' ? stringEnd(text, at) : -1;
    if (keyEnd < 0) return head;
    const colon = skipBlanks(text, keyEnd);
    if (text[colon] !== ':') return head;
    const start = skipBlanks(text, colon + 1);
    const end = valueEnd(text, start);
    if (end < 0) return head;
    try {
      head[JSON.parse(text.slice(at, keyEnd)) as string] = JSON.parse(text.slice(start, end));
    } catch {
      return head;
    }
    at = skipBlanks(text, end);
    if (text[at] !== ',') return head;
    at++;
  }
}
