// Every text the Word document carries passes here: XML 1.0 cannot hold most control characters,
// and one of them in any part makes the whole file unreadable.
import { TextRun, type IRunOptions } from 'docx';
import { xmlSafeText } from '../xmlText';

const LINE_BREAKS = /[\u000B\u000C]/;

/** Text for a property, attribute or field: forbidden characters dropped. */
export const safeText = (text: string): string => xmlSafeText(text);

/**
 * Runs of one formatting for a text; a vertical tab or form feed, which stands for a line break
 * in pasted text, becomes one.
 */
export function textRuns(text: string, options: Omit<IRunOptions, 'text' | 'children' | 'break'> = {}): TextRun[] {
  return text.split(LINE_BREAKS).map((piece, i) => new TextRun({ ...options, text: xmlSafeText(piece), ...(i > 0 ? { break: 1 } : {}) }));
}
