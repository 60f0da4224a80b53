// The AI examiner's grading of one answer.
import { getUiLanguage, translate } from '../../i18n';
import { aiComplete, assistantProvider } from '../../language/ai';
import { languageName } from '../../language/languages';
import type { DeliveryMetrics } from '../delivery/analysis';
import { parseAiJson, scoreField, textField, textList } from './aiReply';
import { answerDelivery } from './deliveryPrompt';
import type { Question } from './questions';

export interface Evaluation {
  score: number;
  verdict: string;
  good: string[];
  missing: string[];
  tip: string;
}

const MAX_NOTES = 3;

export const NO_AI = 'Nessuna IA configurata: aggiungi la chiave nelle impostazioni';

/** A score from 0 to 10 with a verdict, what was right, what was missing and one tip. */
export async function evaluateAnswer(question: Question, answer: string, lang: string, metrics?: DeliveryMetrics): Promise<Evaluation> {
  const provider = assistantProvider();
  if (!provider) throw new Error(translate('Nessuna IA configurata: aggiungi la chiave nelle impostazioni'));
  const ui = getUiLanguage();
  const system = [
    'You are a fair but demanding thesis examiner.',
    `The question and the answer are in ${languageName(lang, 'en')}.`,
    `Write the evaluation in ${languageName(ui, 'en')} (${ui}). Reply only with JSON, no markdown.`,
  ].join(' ');
  const user = [
    `Question: «${question.question}»`,
    `Key points of a good answer: ${question.points.join('; ')}`,
    metrics ? `Student's answer, transcribed from speech: «${answer}»\n${answerDelivery(metrics)}` : `Student's answer: «${answer}»`,
    'Give a score from 0 to 10, a one-sentence verdict, 0–3 things that were right, 0–3 things missing or wrong, and one concrete tip for answering better at the defence.',
    'Reply with {"score": 0, "verdict": "…", "good": ["…"], "missing": ["…"], "tip": "…"}.',
  ].join('\n\n');
  const reply = parseAiJson(await aiComplete(provider, system, user));
  return {
    score: scoreField(reply.score),
    verdict: textField(reply.verdict),
    good: textList(reply.good, MAX_NOTES),
    missing: textList(reply.missing, MAX_NOTES),
    tip: textField(reply.tip),
  };
}
