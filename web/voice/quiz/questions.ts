// Questions on the student's own text: made by the AI examiner, or from the text with fixed
// forms when there is no AI service or it fails.
import type { Project } from '../../document/project';
import { countWords, docText, walkNodes } from '../../document/text';
import { projectInLanguage, shownLanguage } from '../../document/translations';
import { i18nMark, translate } from '../../i18n';
import { aiComplete, assistantProvider } from '../../language/ai';
import { languageName } from '../../language/languages';
import { errorMessage, parseAiJson, textField, textList } from './aiReply';

export interface TextUnit {
  chapter: string;
  heading: string;
  text: string;
}

export interface Question {
  question: string;
  points: string[];
  chapter: string;
  /** The passage a question made without AI comes from. */
  excerpt?: string;
}

export interface QuestionSet {
  questions: Question[];
  source: 'ai' | 'local';
  aiError?: string;
}

export type Difficulty = 'easy' | 'standard' | 'hard';

export type Random = () => number;

/** How each difficulty is told to the examiner. */
export const LEVEL_TEXT: Record<Difficulty, string> = {
  easy: 'introductory, friendly',
  standard: 'a normal final defence',
  hard: 'demanding and critical, like the strictest examiner',
};

const MIN_UNIT_WORDS = 8;
const SAMPLE_BUDGET = 24_000;
const MAX_POINTS = 4;
const SENTENCE_UNITS = 20;
const TERM_QUESTIONS = 8;
const MAX_TERMS = 30;

export class NoAiError extends Error {
  readonly code = 'noai';
}

/* ---------- Text ---------- */

/** The language both drills work in: the one shown in the editor when it is a translation, else the primary. */
export function drillLanguage(project: Project, viewLang: string | null): string {
  return shownLanguage(project, viewLang) ?? project.meta.languages.primary;
}

/** The thesis's text blocks of at least 8 words, each with its chapter and the heading above it. */
export function collectParagraphs(project: Project, chapterIds?: readonly string[]): TextUnit[] {
  const units: TextUnit[] = [];
  for (const chapter of project.chapters) {
    if (chapterIds && !chapterIds.includes(chapter.id)) continue;
    let heading = '';
    for (const block of chapter.content.content ?? []) {
      if (block.type === 'heading') {
        heading = docText(block).trim();
        continue;
      }
      const texts: string[] = [];
      walkNodes(block, (node) => {
        if (node.type === 'paragraph') texts.push(docText(node));
      });
      const text = texts.join(' ').replace(/\s+/g, ' ').trim();
      if (countWords(text) >= MIN_UNIT_WORDS) units.push({ chapter: chapter.title, heading, text });
    }
  }
  return units;
}

/** A uniform shuffle (Fisher–Yates) of a copy. */
export function shuffle<T>(items: readonly T[], random: Random = Math.random): T[] {
  const copy = [...items];
  for (let i = copy.length - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    [copy[i], copy[j]] = [copy[j], copy[i]];
  }
  return copy;
}

/**
 * Units taken in random order while the characters taken do not exceed the budget (the last may
 * pass it), back in thesis order. A unit longer than the budget by itself is cut to it.
 */
export function sampleParagraphs(units: readonly TextUnit[], budget = SAMPLE_BUDGET, random: Random = Math.random): TextUnit[] {
  const taken: number[] = [];
  let characters = 0;
  for (const index of shuffle(units.map((_, i) => i), random)) {
    if (characters > budget) break;
    taken.push(index);
    characters += Math.min(units[index].text.length, budget);
  }
  return taken.sort((a, b) => a - b).map((i) => {
    const unit = units[i];
    return unit.text.length > budget ? { ...unit, text: unit.text.slice(0, budget) } : unit;
  });
}

const primarySubtag = (lang: string) => lang.toLowerCase().split(/[-_]/)[0];

function lowerCase(text: string, lang: string): string {
  try {
    return text.toLocaleLowerCase(lang);
  } catch {
    return text.toLowerCase();
  }
}

/** Terms the text keeps coming back to: long words, or runs of Han or Katakana in Chinese and Japanese. */
export function keyTerms(units: readonly TextUnit[], lang: string): string[] {
  const base = primarySubtag(lang);
  const pattern = base === 'zh' || base === 'ja' ? /[\p{Script=Han}\p{Script=Katakana}]{2,6}/gu : /\p{L}[\p{L}-]{8,}/gu;
  const counts = new Map<string, number>();
  for (const unit of units) {
    for (const [term] of lowerCase(unit.text, lang).matchAll(pattern)) counts.set(term, (counts.get(term) ?? 0) + 1);
  }
  return [...counts].filter(([, n]) => n >= 2).sort((a, b) => b[1] - a[1]).slice(0, MAX_TERMS).map(([term]) => term);
}

/* ---------- Questions without AI ---------- */

interface Templates {
  chapter: string;
  heading: string;
  sentence: string;
  term: string;
}

const forms = (chapter: string, heading: string, sentence: string, term: string): Templates => ({ chapter, heading, sentence, term });

/** The question forms by primary language subtag; English for the others. */
export const QUESTION_TEMPLATES: Readonly<Record<string, Templates>> = {
  it: forms('Quali sono i punti principali del capitolo «{x}»?', 'Puoi spiegare che cosa sostieni nel paragrafo «{x}»?',
    'Nella tesi scrivi: «{x}». Puoi spiegare e motivare questa affermazione?', 'Che cosa intendi con «{x}» e perché è importante per la tua tesi?'),
  en: forms('What are the main points of the chapter «{x}»?', 'Can you explain what you argue in the section «{x}»?',
    'In your thesis you write: «{x}». Can you explain and justify this statement?', 'What do you mean by «{x}», and why does it matter for your thesis?'),
  de: forms('Was sind die wichtigsten Punkte des Kapitels «{x}»?', 'Können Sie erklären, was Sie im Abschnitt «{x}» vertreten?',
    'In Ihrer Arbeit schreiben Sie: «{x}». Können Sie diese Aussage erläutern und begründen?', 'Was verstehen Sie unter «{x}» und warum ist es für Ihre Arbeit wichtig?'),
  es: forms('¿Cuáles son los puntos principales del capítulo «{x}»?', '¿Puede explicar qué sostiene en el apartado «{x}»?',
    'En su tesis escribe: «{x}». ¿Puede explicar y justificar esta afirmación?', '¿Qué entiende por «{x}» y por qué es importante para su tesis?'),
  fr: forms('Quels sont les points principaux du chapitre « {x} » ?', 'Pouvez-vous expliquer ce que vous soutenez dans la section « {x} » ?',
    'Dans votre mémoire, vous écrivez : « {x} ». Pouvez-vous expliquer et justifier cette affirmation ?', 'Qu’entendez-vous par « {x} » et pourquoi est-ce important pour votre travail ?'),
  pt: forms('Quais são os pontos principais do capítulo «{x}»?', 'Pode explicar o que defende na secção «{x}»?',
    'Na sua tese escreve: «{x}». Pode explicar e justificar esta afirmação?', 'O que entende por «{x}» e porque é importante para a sua tese?'),
  zh: forms('“{x}”一章的要点是什么？', '你能解释一下你在“{x}”一节中的观点吗？', '你在论文中写道：“{x}”。你能解释并论证这一观点吗？', '你所说的“{x}”是什么意思？它为什么对你的论文很重要？'),
  ja: forms('「{x}」の章の要点は何ですか。', '「{x}」の節で主張していることを説明してください。', '論文に「{x}」と書いていますね。この主張を説明し、根拠を示してください。', '「{x}」とはどういう意味ですか。なぜ論文にとって重要なのですか。'),
  ru: forms('Каковы основные положения главы «{x}»?', 'Объясните, что вы утверждаете в разделе «{x}».', 'В работе вы пишете: «{x}». Можете объяснить и обосновать это утверждение?', 'Что вы понимаете под «{x}» и почему это важно для вашей работы?'),
  ar: forms('ما النقاط الرئيسية في فصل «{x}»؟', 'هل يمكنك أن تشرح ما تطرحه في قسم «{x}»؟', 'تكتب في أطروحتك: «{x}». هل يمكنك شرح هذه العبارة وتبريرها؟', 'ماذا تقصد بـ«{x}» ولماذا هو مهم لأطروحتك؟'),
};

const fill = (template: string, x: string) => template.replace('{x}', () => x);
const SENTENCE = /[^.!?。！？]+[.!?。！？]+/gu;
const HAN = /\p{Script=Han}/u;

/** A sentence of 10 to 32 words, or of 15 to 60 characters with Han, picked at random; null when none fits. */
function pickSentence(text: string, random: Random): string | null {
  const fitting = (text.match(SENTENCE) ?? []).map((s) => s.trim()).filter((s) => {
    const words = s.split(/\s+/).filter(Boolean).length;
    return (words >= 10 && words <= 32) || (HAN.test(s) && s.length >= 15 && s.length <= 60);
  });
  if (!fitting.length) return null;
  return fitting[Math.floor(random() * fitting.length)].replace(/[.!?。！？]+$/u, '');
}

/** Questions from the text with the language's fixed forms, each on a passage of its own. */
export function localQuestions(units: readonly TextUnit[], n: number, lang: string, random: Random = Math.random): Question[] {
  const templates = QUESTION_TEMPLATES[primarySubtag(lang)] ?? QUESTION_TEMPLATES.en;
  const ask = (form: keyof Templates, x: string, unit: TextUnit, length: number): Question => ({
    question: fill(templates[form], x), points: [], chapter: unit.chapter, excerpt: unit.text.slice(0, length),
  });
  const candidates: Question[] = [];
  const seenChapters = new Set<string>();
  for (const unit of units) {
    if (seenChapters.has(unit.chapter)) continue;
    seenChapters.add(unit.chapter);
    candidates.push(ask('chapter', unit.chapter, unit, 400));
  }
  for (const unit of units) if (unit.heading) candidates.push(ask('heading', unit.heading, unit, 500));
  for (const unit of shuffle(units, random).slice(0, SENTENCE_UNITS)) {
    const sentence = pickSentence(unit.text, random);
    if (sentence) candidates.push(ask('sentence', sentence, unit, 500));
  }
  for (const term of keyTerms(units, lang).slice(0, TERM_QUESTIONS)) {
    const unit = units.find((u) => lowerCase(u.text, lang).includes(term));
    if (unit) candidates.push(ask('term', term, unit, 500));
  }
  const taken = new Set<string>();
  const questions: Question[] = [];
  for (const question of shuffle(candidates, random)) {
    const key = question.excerpt ?? question.question;
    if (taken.has(key)) continue;
    taken.add(key);
    questions.push(question);
    if (questions.length === n) break;
  }
  return questions;
}

/* ---------- Questions by the AI examiner ---------- */

function excerptsText(units: readonly TextUnit[]): string {
  return units.map((unit) => `[${unit.chapter}${unit.heading ? ` › ${unit.heading}` : ''}]\n${unit.text}`).join('\n\n');
}

export async function aiQuestions(
  project: Project, units: readonly TextUnit[], n: number, lang: string, level: Difficulty, random: Random = Math.random,
): Promise<Question[]> {
  const provider = assistantProvider();
  if (!provider) throw new NoAiError('noai');
  const language = `${languageName(lang, 'en')} (${lang})`;
  const system = `You are a university thesis examiner preparing a student for the final defence. Write in ${language}. Reply only with JSON, no markdown.`;
  const user = [
    `Thesis title: «${project.meta.title}»`,
    'Excerpts chosen at random from what the student has written so far:',
    excerptsText(sampleParagraphs(units, SAMPLE_BUDGET, random)),
    `Write ${n} questions an examining committee could ask about this text, in random order, mixing definitions of key concepts, reasons for claims, method, sources, results, limits, links between chapters and possible objections.`,
    `Level: ${LEVEL_TEXT[level]}.`,
    'Each question must be answerable from the student\'s own text and short enough to be read aloud (at most 35 words). For each give 2–4 short key points of a good answer and the title of the chapter it refers to.',
    'Reply with {"questions": [{"question": "…", "points": ["…"], "chapter": "…"}]}.',
  ].join('\n\n');
  const reply = parseAiJson(await aiComplete(provider, system, user));
  const list = Array.isArray(reply.questions) ? reply.questions : [];
  const questions = list
    .filter((item): item is Record<string, unknown> => !!item && typeof item === 'object')
    .map((item) => ({ question: textField(item.question), points: textList(item.points, MAX_POINTS), chapter: textField(item.chapter) }))
    .filter((question) => question.question !== '')
    .slice(0, n);
  // A reply without a usable question is a failed reply, not a thesis without text.
  if (!questions.length) throw new Error(translate('Risposta dell’IA non valida'));
  return questions;
}

export interface QuizOptions {
  chapterIds?: readonly string[];
  n: number;
  lang: string;
  level: Difficulty;
}

export const NOT_ENOUGH_TEXT = i18nMark('Non c’è ancora abbastanza testo per farti delle domande');

/** The question set of a quiz: the AI examiner's when it answers, else questions from the text. */
export async function makeQuestions(project: Project, options: QuizOptions, random: Random = Math.random): Promise<QuestionSet> {
  const { chapterIds, n, lang, level } = options;
  const units = collectParagraphs(projectInLanguage(project, lang), chapterIds);
  if (!units.length) throw new Error(translate(NOT_ENOUGH_TEXT));
  if (!assistantProvider()) return { questions: localQuestions(units, n, lang, random), source: 'local' };
  try {
    return { questions: await aiQuestions(project, units, n, lang, level, random), source: 'ai' };
  } catch (error) {
    return { questions: localQuestions(units, n, lang, random), source: 'local', aiError: errorMessage(error) };
  }
}
