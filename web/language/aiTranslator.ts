// Translation, revision and combination of segments by an AI: numbered seg elements
// out, the same numbers back.
import { i18nMark } from '../i18n';
import { aiComplete, type AiProvider } from './ai';
import { languageName } from './languages';

export interface Candidate {
  label: string;
  texts: string[];
}

const BATCH_CHARACTERS = 6000;

function systemPrompt(from: string, to: string): string {
  return [
    'You are a professional translator of university theses.',
    `Translate from ${languageName(from, 'en')} into ${languageName(to, 'en')} with a formal academic register, keeping terminology consistent.`,
    'Each input segment may contain XML markup: <b>, <i>, <u>, <s>, <a id="N">, <br/> and self-closing placeholders <x id="N"/> (citations and notes).',
    'Keep every tag and placeholder exactly as given (same ids), placed around or next to the corresponding translated words. Never translate or drop placeholders.',
    'Do not translate titles of cited works or proper names. Do not add explanations.',
    'Reply only with one <seg n="K">...</seg> element per input segment, in the same order.',
  ].join('\n');
}

/** The user message: one numbered seg per segment, with the machine candidates when revising. */
export function segmentsMessage(segments: readonly string[], candidates: readonly Candidate[] = [], offset = 0): string {
  const lines = segments.map((segment, i) => {
    if (!candidates.length) return `<seg n="${i + 1}">${segment}</seg>`;
    const offers = candidates.map((c) => `<candidate engine="${c.label}">${c.texts[offset + i] ?? ''}</candidate>`).join('');
    return `<seg n="${i + 1}"><source>${segment}</source>${offers}</seg>`;
  });
  if (!candidates.length) return lines.join('\n');
  return (
    lines.join('\n') +
    '\n\nFor each segment, compare the machine translations and write the best final translation of the source (combine and correct them; fix mistranslations, register and terminology).'
  );
}

/** The seg contents of a reply by number; any segment missing fails the batch. */
export function parseSegments(reply: string, count: number): string[] {
  const texts: (string | undefined)[] = new Array(count).fill(undefined);
  for (const match of reply.matchAll(/<seg\s+n="(\d+)"\s*>([\s\S]*?)<\/seg>/g)) {
    const position = Number(match[1]) - 1;
    if (position >= 0 && position < count) texts[position] = match[2].trim();
  }
  if (texts.some((text) => text === undefined)) throw new Error(i18nMark('Risposta dell’IA incompleta'));
  return texts as string[];
}

export async function aiTranslateSegments(
  provider: AiProvider,
  segments: readonly string[],
  from: string,
  to: string,
  candidates: readonly Candidate[] = [],
): Promise<string[]> {
  const system = systemPrompt(from, to);
  const results: string[] = [];
  let batchStart = 0;
  let characters = 0;
  const send = async (end: number) => {
    const batch = segments.slice(batchStart, end);
    const reply = await aiComplete(provider, system, segmentsMessage(batch, candidates, batchStart));
    results.push(...parseSegments(reply, batch.length));
    batchStart = end;
    characters = 0;
  };
  for (let i = 0; i < segments.length; i += 1) {
    characters += segments[i].length;
    if (characters > BATCH_CHARACTERS) await send(i + 1);
  }
  if (batchStart < segments.length) await send(segments.length);
  return results;
}
