// Real-time suggestions: after a typed sentence end, the finished sentence is read by the AI once,
// at most one request every 8 s for the whole page.
import type { EditorView } from '@tiptap/pm/view';
import { newId } from '../../../document/newProject';
import { getAppSettings } from '../../../document/settings';
import { assistantProvider } from '../../ai';
import { indexAtPosition, textRange } from '../../proofing/textSpan';
import { paragraphTextMap } from '../../proofing/ui/textMap';
import { addCard } from '../../proofing/ui/useAssistant';
import { aiSentenceCheck } from '../assistantAi';
import { sentenceAt } from '../sentences';

export const REALTIME_SPACING_MS = 8000;
const MIN_WORDS = 6;

const sentSentences = new Set<string>();
let lastRequestAt = Number.NEGATIVE_INFINITY;

export async function realtimeSuggestion(view: EditorView, position: number, lang: string): Promise<void> {
  if (view.isDestroyed || !getAppSettings().realtimeSuggestions || !assistantProvider()) return;
  if (Date.now() - lastRequestAt < REALTIME_SPACING_MS) return;
  const { doc } = view.state;
  const $pos = doc.resolve(Math.min(Math.max(position, 0), doc.content.size));
  const block = $pos.parent;
  if (!block.isTextblock || $pos.depth === 0) return;
  const map = paragraphTextMap(block, $pos.before());
  const index = indexAtPosition(map, position - 1);
  const found = sentenceAt(map.text, index - 1);
  const { sentence } = found;
  if (sentence.split(/\s+/).filter(Boolean).length < MIN_WORDS || sentSentences.has(sentence)) return;
  sentSentences.add(sentence);
  lastRequestAt = Date.now();
  try {
    const answer = await aiSentenceCheck(sentence, map.text, lang);
    if (!answer) return;
    const lead = map.text.indexOf(sentence, found.start);
    const range = lead === -1 ? null : textRange(map, lead, sentence.length);
    addCard({ id: newId(), sentence, ...answer, from: range?.from ?? -1, to: range?.to ?? -1, at: Date.now() });
  } catch {
    // A failed check only means no suggestion this time.
  }
}
