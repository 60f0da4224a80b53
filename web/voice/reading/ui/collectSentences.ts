// The sentences of the chapter editor's text blocks, each with the document range it covers.
import type { Editor } from '@tiptap/core';
import { documentTextMaps } from '../../../language/proofing/ui/textMap';
import type { TextMap } from '../../../language/proofing/textSpan';
import { splitSentences } from '../../speech/sentences';
import type { HighlightRange } from './readAloudHighlight';

export interface SpokenSentence {
  text: string;
  from: number;
  to: number;
}

const HAS_WORD = /[\p{L}\p{N}]/u;

function sentencesOfBlock(map: TextMap, language: string, range: HighlightRange | undefined): SpokenSentence[] {
  const found: SpokenSentence[] = [];
  const at = (i: number) => map.positions[i] ?? null;
  for (let { start, end } of splitSentences(map.text, language)) {
    if (range) {
      while (start < end && (at(start) === null || at(start)! < range.from)) start++;
      while (end > start && (at(end - 1) === null || at(end - 1)! >= range.to)) end--;
    }
    const text = map.text.slice(start, end).replace(/\s+/g, ' ').trim();
    if (!HAS_WORD.test(text)) continue;
    const mapped = map.positions.slice(start, end).filter((p): p is number => p !== null);
    found.push({ text, from: mapped[0] ?? map.from, to: mapped.length ? mapped[mapped.length - 1] + 1 : map.to });
  }
  return found;
}

export function collectSentences(editor: Editor, language: string, range?: HighlightRange): SpokenSentence[] {
  return documentTextMaps(editor.state.doc)
    .filter((map) => !range || (map.to > range.from && map.from < range.to))
    .flatMap((map) => sentencesOfBlock(map, language, range));
}
