// The AI coach's judgement of a rehearsed defence talk, set against the written thesis.
import type { Project } from '../../document/project';
import { getUiLanguage, translate } from '../../i18n';
import { aiComplete, assistantProvider } from '../../language/ai';
import { languageName } from '../../language/languages';
import type { DeliveryMetrics } from '../delivery/analysis';
import { deliveryLines } from './deliveryPrompt';
import { parseAiJson, textField, textList } from './aiReply';
import { collectParagraphs, sampleParagraphs, type Random } from './questions';

export interface UncertainQuote {
  quote: string;
  why: string;
}

export interface CoachFeedback {
  summary: string;
  strengths: string[];
  improvements: string[];
  content: string[];
  uncertain: UncertainQuote[];
}

const EXCERPT_BUDGET = 14_000;
const CAPS = { strengths: 4, improvements: 5, content: 4, uncertain: 4 };

function uncertainList(value: unknown): UncertainQuote[] {
  if (!Array.isArray(value)) return [];
  return value
    .filter((item): item is Record<string, unknown> => !!item && typeof item === 'object')
    .map((item) => ({ quote: textField(item.quote), why: textField(item.why) }))
    .filter((item) => item.quote !== '')
    .slice(0, CAPS.uncertain);
}

/** Summary, strengths, improvements, content against the thesis and the spots that sounded unsure. */
export async function coachTalk(project: Project, transcript: string, metrics: DeliveryMetrics, lang: string, random: Random = Math.random): Promise<CoachFeedback> {
  const provider = assistantProvider();
  if (!provider) throw new Error(translate('Nessuna IA configurata: aggiungi la chiave nelle impostazioni'));
  const ui = getUiLanguage();
  const system = [
    'You are a thesis defence coach.',
    `The student speaks ${languageName(lang, 'en')}.`,
    `Write the feedback in ${languageName(ui, 'en')} (${ui}), quoting the student in the original language. Reply only with JSON, no markdown.`,
  ].join(' ');
  const excerpts = sampleParagraphs(collectParagraphs(project), EXCERPT_BUDGET, random).map((unit) => `[${unit.chapter}] ${unit.text}`);
  const user = [
    `Thesis title: «${project.meta.title}»`,
    `Chapters:\n${project.chapters.map((chapter) => `- ${chapter.title}`).join('\n')}`,
    `Excerpts of the written thesis:\n${excerpts.join('\n')}`,
    `Automatic transcript of the spoken presentation: «${transcript}»`,
    `Measured delivery:\n${deliveryLines(metrics)}`,
    '"summary": 2 sentences on the overall impression (clarity, confidence, structure). "strengths": up to 4. "improvements": up to 5 concrete points on structure, clarity, tone and confidence. "content": up to 4 points where the talk is inaccurate, vague or misses something important compared with the thesis. "uncertain": up to 4 short quotes where the student sounded unsure, with why.',
    'Reply with {"summary": "…", "strengths": ["…"], "improvements": ["…"], "content": ["…"], "uncertain": [{"quote": "…", "why": "…"}]}.',
  ].join('\n\n');
  const reply = parseAiJson(await aiComplete(provider, system, user));
  return {
    summary: textField(reply.summary),
    strengths: textList(reply.strengths, CAPS.strengths),
    improvements: textList(reply.improvements, CAPS.improvements),
    content: textList(reply.content, CAPS.content),
    uncertain: uncertainList(reply.uncertain),
  };
}
