// The writing assistant's requests to the AI: one system prompt, four tasks, JSON answers.
import { translate } from '../../i18n';
import { aiComplete, assistantProvider } from '../ai';
import { languageName } from '../languages';

export interface WordHelp {
  synonyms: { word: string; note: string }[];
  antonyms: string[];
  idioms: { text: string; meaning: string }[];
}

export interface Rewrite {
  text: string;
  why: string;
}

export interface ConceptReview {
  summary: string;
  advice: string[];
  rewrite: string;
}

const label = (lang: string) => `${languageName(lang, 'en')} (${lang})`;

export function assistantSystemPrompt(lang: string): string {
  const l = label(lang);
  return [
    `You are an expert academic writing tutor helping a university student write a thesis in ${l}.`,
    `Always answer in ${l} (explanations included), with a formal academic register appropriate to that language.`,
    'Reply ONLY with a JSON object matching the requested shape. No markdown fences, no extra text.',
  ].join('\n');
}

/** The JSON object of a reply, from its first "{" to its last "}": prose and fences around it are left. */
export function parseAssistantJson(reply: string): unknown {
  const start = reply.indexOf('{');
  const end = reply.lastIndexOf('}');
  if (start === -1 || end < start) throw new Error(translate('Risposta dell’IA non valida'));
  return JSON.parse(reply.slice(start, end + 1));
}

export async function askAssistant(system: string, user: string, quick = false): Promise<unknown> {
  const provider = assistantProvider();
  if (!provider) throw new Error(translate('Nessuna IA configurata: aggiungi la chiave nelle impostazioni'));
  return parseAssistantJson(await aiComplete(provider, system, user, quick));
}

const text = (value: unknown): string => (typeof value === 'string' ? value : '');
const list = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);
const field = (value: unknown, name: string): unknown => (value && typeof value === 'object' ? (value as Record<string, unknown>)[name] : undefined);
/** Texts of a list; items of another type are left out one by one. */
const texts = (value: unknown): string[] => list(value).filter((item): item is string => typeof item === 'string' && item.trim() !== '');

export const WORD_HELP_INSTRUCTION =
  'Give, for this meaning in context: up to 10 synonyms suitable for an academic text (each with a very short note on nuance or register when useful), up to 6 antonyms, and up to 6 idioms, set phrases or collocations of the language that use this word or express the same idea (each with a short meaning). Shape: ' +
  JSON.stringify({ synonyms: [{ word: '', note: '' }], antonyms: [''], idioms: [{ text: '', meaning: '' }] });

export const REWRITES_INSTRUCTION =
  'Suggest up to 3 improved versions of the sentence only (clearer, more precise, better academic style, correct grammar), keeping the meaning and any citations or references. For each, explain in one short sentence what improves. Shape: ' +
  JSON.stringify({ rewrites: [{ text: '', why: '' }] });

export const CONCEPT_INSTRUCTION =
  'Act as a thesis supervisor. In "summary" restate in one sentence the concept the student is trying to express. In "advice" give 3 to 5 concrete suggestions to strengthen the concept (clarity, logical structure, missing definitions, evidence or sources to add, counter-arguments, transitions). In "rewrite" propose an improved version of the paragraph that keeps the student’s content and voice. Shape: ' +
  JSON.stringify({ summary: '', advice: [''], rewrite: '' });

export const SENTENCE_CHECK_INSTRUCTION =
  'If the sentence is already clear, correct and well written for an academic thesis, reply ' +
  JSON.stringify({ ok: true }) +
  '. Otherwise reply ' +
  JSON.stringify({ ok: false, suggestion: '<improved sentence>', why: '<one short reason>' }) +
  '. Be selective: suggest only real improvements (clarity, precision, grammar, register, wordiness).';

export async function aiWordHelp(word: string, sentence: string, lang: string): Promise<WordHelp> {
  const user = `Word: «${word}»\nSentence where it appears: «${sentence}»\n\n${WORD_HELP_INSTRUCTION}`;
  const answer = await askAssistant(assistantSystemPrompt(lang), user, true);
  return {
    synonyms: list(field(answer, 'synonyms')).flatMap((item) => (text(field(item, 'word')) ? [{ word: text(field(item, 'word')), note: text(field(item, 'note')) }] : [])),
    antonyms: texts(field(answer, 'antonyms')),
    idioms: list(field(answer, 'idioms')).flatMap((item) => (text(field(item, 'text')) ? [{ text: text(field(item, 'text')), meaning: text(field(item, 'meaning')) }] : [])),
  };
}

export async function aiSentenceRewrites(sentence: string, paragraph: string, lang: string): Promise<Rewrite[]> {
  const user = `Paragraph (context): «${paragraph}»\nSentence to improve: «${sentence}»\n\n${REWRITES_INSTRUCTION}`;
  const answer = await askAssistant(assistantSystemPrompt(lang), user, true);
  return list(field(answer, 'rewrites')).flatMap((item) => (text(field(item, 'text')) ? [{ text: text(field(item, 'text')), why: text(field(item, 'why')) }] : []));
}

export async function aiConceptReview(paragraph: string, lang: string): Promise<ConceptReview> {
  const user = `Paragraph: «${paragraph}»\n\n${CONCEPT_INSTRUCTION}`;
  const answer = await askAssistant(assistantSystemPrompt(lang), user, false);
  return { summary: text(field(answer, 'summary')), advice: texts(field(answer, 'advice')), rewrite: text(field(answer, 'rewrite')) };
}

export async function aiSentenceCheck(sentence: string, paragraph: string, lang: string): Promise<{ suggestion: string; why: string } | null> {
  const user = `Paragraph so far: «${paragraph}»\nSentence just written: «${sentence}»\n\n${SENTENCE_CHECK_INSTRUCTION}`;
  const answer = await askAssistant(assistantSystemPrompt(lang), user, true);
  const suggestion = text(field(answer, 'suggestion'));
  if (field(answer, 'ok') === true || !suggestion) return null;
  return { suggestion, why: text(field(answer, 'why')) };
}
