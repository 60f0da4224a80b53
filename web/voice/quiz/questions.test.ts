import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { DocNode, Project } from '../../document/project';
import { createProject, newChapter } from '../../document/newProject';
import { seededRandom } from '../../document/testing/seededRandom';
import { installProxyShell } from '../../language/testing/fakeShell';
import { startLoopbackServer, type LoopbackServer } from '../../language/testing/loopbackServer';
import { useTestSettings } from '../../language/testing/settings';
import { parseAiJson } from './aiReply';
import { analyseDelivery } from '../delivery/analysis';
import { framesOf, sentence, silence } from '../delivery/testing/frameLists';
import { coachTalk } from './coach';
import { evaluateAnswer } from './grading';
import { collectParagraphs, keyTerms, localQuestions, makeQuestions, sampleParagraphs, type TextUnit } from './questions';

const para = (text: string): DocNode => ({ type: 'paragraph', content: [{ type: 'text', text }] });
const heading = (text: string): DocNode => ({ type: 'heading', attrs: { level: 2 }, content: [{ type: 'text', text }] });
const LONG = 'La ricerca analizza le trasformazioni economiche della regione nel secondo dopoguerra con fonti inedite.';
const OTHER = 'Il metodo comparativo confronta le trasformazioni economiche di tre province attraverso i censimenti industriali.';

function thesis(): Project {
  const project = createProject({ title: 'La città' });
  return {
    ...project,
    chapters: [
      { ...newChapter('Primo', true), id: 'c1', content: { type: 'doc', content: [para(LONG), heading('Metodo'), para(OTHER), para('Troppo breve.')] } },
      { ...newChapter('Secondo', true), id: 'c2', content: { type: 'doc', content: [para(`${OTHER} ${LONG}`)] } },
    ],
  };
}

let server: LoopbackServer;
let reply: { status?: number; content: string };

beforeAll(async () => {
  server = await startLoopbackServer(() =>
    reply.status ? { status: reply.status, json: { error: { message: 'quota' } } } : { json: { choices: [{ message: { content: reply.content } }] } });
});
afterAll(async () => {
  await server.close();
});
beforeEach(() => {
  server.requests.length = 0;
  installProxyShell();
  useTestSettings({ openaiBaseUrl: `${server.url}/v1`, openaiModel: 'esaminatore', assistantAi: 'openai' });
});

describe('text units', () => {
  it('takes blocks of at least 8 words with their chapter and heading, only from the chosen chapters', () => {
    expect(collectParagraphs(thesis())).toEqual([
      { chapter: 'Primo', heading: '', text: LONG },
      { chapter: 'Primo', heading: 'Metodo', text: OTHER },
      { chapter: 'Secondo', heading: '', text: `${OTHER} ${LONG}` },
    ]);
    expect(collectParagraphs(thesis(), ['c2']).map((unit) => unit.chapter)).toEqual(['Secondo']);
  });

  it('samples within the budget in thesis order and cuts a unit far over it', () => {
    const units: TextUnit[] = Array.from({ length: 10 }, (_, i) => ({ chapter: `C${i}`, heading: '', text: 'x'.repeat(100) }));
    const sample = sampleParagraphs(units, 250, seededRandom(1));
    expect(sample.length).toBe(3); // 0, 100, 200 taken so far are within 250; 300 is not
    expect(sample.map((unit) => unit.chapter)).toEqual([...sample.map((unit) => unit.chapter)].sort());
    const huge = sampleParagraphs([{ chapter: 'A', heading: '', text: 'y'.repeat(200_000) }], 24_000, seededRandom(2));
    expect(huge[0].text.length).toBe(24_000);
  });

  it.each([
    ['it', 'Globalizzazione e globalizzazione; deindustrializzazione. Globalizzazione!', ['globalizzazione']],
    ['it', 'Parole brevi soltanto qui e qui.', []],
    ['zh', '全球化，城市化。全球化与城市', ['全球化', '城市化']],
  ])('finds the key terms of %s text', (lang, text, terms) => {
    const found = keyTerms([{ chapter: 'A', heading: '', text }, { chapter: 'A', heading: '', text }], lang);
    expect(found.slice(0, terms.length)).toEqual(terms);
  });
});

describe('questions without AI', () => {
  it.each([
    ['it', /^(Quali sono i punti principali del capitolo|Puoi spiegare|Nella tesi scrivi|Che cosa intendi con)/],
    ['en', /^(What are the main points of the chapter|Can you explain|In your thesis you write|What do you mean by)/],
  ])('never repeat an excerpt and use the %s forms', (lang, form) => {
    for (const seed of [1, 2, 3, 4]) {
      const questions = localQuestions(collectParagraphs(thesis()), 15, lang, seededRandom(seed));
      expect(questions.length).toBeGreaterThan(0);
      expect(new Set(questions.map((q) => q.excerpt)).size).toBe(questions.length);
      for (const q of questions) expect(q.question).toMatch(form);
    }
  });

  it('repeats with the same seed', () => {
    const units = collectParagraphs(thesis());
    expect(localQuestions(units, 5, 'it', seededRandom(9))).toEqual(localQuestions(units, 5, 'it', seededRandom(9)));
  });

  it('cannot start on a thesis of short paragraphs', async () => {
    const project = { ...thesis(), chapters: [{ ...newChapter('Uno', true), content: { type: 'doc', content: [para('Sette parole non bastano per una domanda.')] } }] };
    await expect(makeQuestions(project, { n: 5, lang: 'it', level: 'standard' })).rejects.toThrow('Non c’è ancora abbastanza testo per farti delle domande');
  });
});

describe('questions by the AI examiner', () => {
  const questions = (n: number) => JSON.stringify({ questions: Array.from({ length: n }, (_, i) => ({ question: `Domanda ${i}?`, points: ['a', 'b', 'c', 'd', 'e'], chapter: 'Primo' })) });

  it('reads a set in a code fence with prose around it, keeping the caps', async () => {
    reply = { content: `Ecco le domande:\n\`\`\`json\n${questions(9)}\n\`\`\`\nBuono studio!` };
    const set = await makeQuestions(thesis(), { n: 5, lang: 'it', level: 'hard' }, seededRandom(1));
    expect(set.source).toBe('ai');
    expect(set.questions).toHaveLength(5);
    expect(set.questions[0]).toEqual({ question: 'Domanda 0?', points: ['a', 'b', 'c', 'd'], chapter: 'Primo' });
    const [request] = server.requests;
    const body = request.json<{ messages: { content: string }[] }>();
    expect(body.messages[0].content).toContain('Italian (it)');
    expect(body.messages[1].content).toContain('demanding and critical, like the strictest examiner');
    expect(body.messages[1].content).toContain('[Primo › Metodo]');
  });

  it.each([
    ['no braces', { content: 'Mi dispiace, non posso.' }, 'Risposta dell’IA non valida'],
    ['broken JSON', { content: '{"questions": [}' }, 'Risposta dell’IA non valida'],
    ['zero questions', { content: '{"questions": [{"question": ""}, "testo", null]}' }, 'Risposta dell’IA non valida'],
    ['a text for the list', { content: '{"questions": "Domanda?"}' }, 'Risposta dell’IA non valida'],
  ])('falls back to questions from the text after %s, with the reason', async (_, answer, reason) => {
    reply = answer;
    const set = await makeQuestions(thesis(), { n: 3, lang: 'it', level: 'standard' }, seededRandom(3));
    expect(set).toMatchObject({ source: 'local', aiError: reason });
    expect(set.questions.length).toBeGreaterThan(0);
    expect(set.questions.every((q) => q.excerpt)).toBe(true);
  });

  it('falls back with the service error', async () => {
    reply = { status: 429, content: '' };
    const set = await makeQuestions(thesis(), { n: 3, lang: 'it', level: 'standard' }, seededRandom(3));
    expect(set.source).toBe('local');
    expect(set.aiError).toBeTruthy();
  });

  it('makes questions from the text without asking anyone when no AI is set up', async () => {
    useTestSettings({ assistantAi: 'off' });
    const set = await makeQuestions(thesis(), { n: 3, lang: 'it', level: 'standard' }, seededRandom(3));
    expect(set.source).toBe('local');
    expect(set.aiError).toBeUndefined();
    expect(server.requests).toHaveLength(0);
  });
});

describe('grading', () => {
  const question = { question: 'Che cosa sostieni?', points: ['tesi', 'metodo'], chapter: 'Primo' };

  it.each([
    [12, 10], [-2, 0], ['7.5', 7.5], ['abc', 0], [null, 0], ['', 0], [Number.MAX_VALUE, 10],
  ])('reads a score of %o as %d', async (score, expected) => {
    reply = { content: JSON.stringify({ score, verdict: 'Buona.', good: ['x'], missing: [], tip: 'Cita le fonti.' }) };
    expect((await evaluateAnswer(question, 'La mia risposta', 'it')).score).toBe(expected);
  });

  it('gives empty defaults for fields of the wrong shape and cuts long lists', async () => {
    reply = { content: JSON.stringify({ score: 6, verdict: ['no'], good: 'testo', missing: [{ a: 1 }, 'uno', 'due', 'tre', 'quattro'], tip: 3 }) };
    expect(await evaluateAnswer(question, 'Risposta', 'it')).toEqual({ score: 6, verdict: '', good: [], missing: ['uno', 'due', 'tre'], tip: '' });
    const sent = server.requests.at(-1)!.json<{ messages: { content: string }[] }>().messages[1].content;
    expect(sent).toContain('tesi; metodo');
    expect(sent).toContain('«Risposta»');
  });

  it('refuses without an AI service', async () => {
    useTestSettings({ assistantAi: 'off' });
    await expect(evaluateAnswer(question, 'Risposta', 'it')).rejects.toThrow('Nessuna IA configurata: aggiungi la chiave nelle impostazioni');
  });

  it('refuses a reply that is not an object', () => {
    expect(() => parseAiJson('[1, 2]')).toThrow('Risposta dell’IA non valida');
  });
});

describe('spoken answers and the defence coach', () => {
  const talk = 'Allora, la ricerca, ecco, analizza le trasformazioni economiche della regione, forse con fonti inedite.';
  const metrics = analyseDelivery(framesOf(silence(1), sentence(3, true), silence(1), sentence(3)), talk, 'it');
  const sentUser = () => server.requests.at(-1)!.json<{ messages: { content: string }[] }>().messages[1].content;

  it('tells the examiner that the answer was spoken and how it was delivered', async () => {
    reply = { content: JSON.stringify({ score: 5, verdict: 'Vaga.', good: [], missing: [], tip: '' }) };
    await evaluateAnswer({ question: 'Quali fonti?', points: [], chapter: 'Primo' }, talk, 'it', metrics);
    expect(sentUser()).toContain(`transcribed from speech: «${talk}»`);
    expect(sentUser()).toMatch(/Measured delivery: rate \d+ words per minute, \d+\.\d filler words per minute, \d+\.\d hedging expressions per 100 words, uncertainty index \d+\/100\./);
  });

  it('sends the thesis, the transcript and the delivery, and reads the judgement leniently', async () => {
    reply = { content: `Ecco il giudizio:\n\`\`\`json\n${JSON.stringify({
      summary: 'Chiaro ma esitante.',
      strengths: ['struttura', 'fonti', 'esempi', 'tono', 'quinto'],
      improvements: 'meno intercalari',
      content: [{ x: 1 }, 'manca il metodo'],
      uncertain: [{ quote: 'forse con fonti inedite', why: 'un «forse» sulle fonti' }, 'testo', { why: 'senza citazione' }, ...Array(4).fill({ quote: 'ecco', why: 'intercalare' })],
    })}\n\`\`\`` };
    const feedback = await coachTalk(thesis(), talk, metrics, 'it', seededRandom(3));
    expect(feedback).toEqual({
      summary: 'Chiaro ma esitante.',
      strengths: ['struttura', 'fonti', 'esempi', 'tono'],
      improvements: [],
      content: ['manca il metodo'],
      uncertain: [{ quote: 'forse con fonti inedite', why: 'un «forse» sulle fonti' }, ...Array(3).fill({ quote: 'ecco', why: 'intercalare' })],
    });
    const user = sentUser();
    expect(user).toContain('«La città»');
    expect(user).toContain('- Primo\n- Secondo');
    expect(user).toContain(`[Primo] ${LONG}`);
    expect(user).toContain(`«${talk}»`);
    expect(user).toMatch(/Duration: \d+ s\nRate: \d+ words per minute\nPauses: \d+ \(\d+ long\)/);
    expect(user).toContain('Rising sentence endings: ');
  });

  it.each([
    ['no AI service', () => useTestSettings({ assistantAi: 'off' }), 'Nessuna IA configurata: aggiungi la chiave nelle impostazioni'],
    ['a reply without an object', () => { reply = { content: 'Non saprei.' }; }, 'Risposta dell’IA non valida'],
  ])('fails with a message on %s', async (_, arrange, message) => {
    arrange();
    await expect(coachTalk(thesis(), talk, metrics, 'it')).rejects.toThrow(message);
  });
});
