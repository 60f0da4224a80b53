import { describe, expect, it } from 'vitest';
import type { Survey, SurveyQuestion } from '../../document/project';
import { deadlineTime, newQuestion, newSurvey, surveyColumns, validateSurvey } from './model';

const NOW = new Date(2026, 4, 10, 12, 0).getTime();
const q = (patch: Partial<SurveyQuestion>): SurveyQuestion => ({ ...newQuestion(patch.type ?? 'short'), title: 'Domanda', ...patch });
const survey = (patch: Partial<Survey>): Survey => ({ ...newSurvey(NOW), ...patch });

describe('new surveys and questions', () => {
  it('start with the defaults of their type', () => {
    expect(newSurvey(NOW)).toMatchObject({ title: 'Nuova indagine', anonymous: true, deadline: null, status: 'draft', reports: [], createdAt: NOW, updatedAt: NOW });
    expect(newSurvey(NOW).questions.map((x) => [x.type, x.title, x.options])).toEqual([['radio', 'Prima domanda', ['Opzione 1', 'Opzione 2', 'Opzione 3']]]);
    expect(newQuestion('grid')).toMatchObject({ rows: ['Riga 1', 'Riga 2'], options: ['Per niente', 'Poco', 'Abbastanza', 'Molto'] });
    expect(newQuestion('scale')).toMatchObject({ low: 1, high: 5, lowLabel: 'Per niente', highLabel: 'Moltissimo', options: [] });
    expect(newQuestion('short', 'T')).toMatchObject({ title: 'T', options: [], rows: [], ratingIcon: 'STAR' });
  });
});

describe('surveyColumns', () => {
  it('gives the meta columns, one column per grid row, ranges and options; section and text give none', () => {
    const questions = [
      q({ id: 'a', type: 'checkbox', title: 'Hobby', options: ['X', 'Y'], other: true }),
      q({ id: 's', type: 'section' }),
      q({ id: 'g', type: 'grid', title: 'Quanto', rows: ['Pane', 'Vino'], options: ['Poco', 'Molto'] }),
      q({ id: 'r', type: 'rating', title: 'Voto', high: 4 }),
      q({ id: 'k', type: 'scale', title: 'Scala', low: 0, high: 10 }),
    ];
    expect(surveyColumns(questions, false)).toEqual([
      { key: '_submitted', label: 'Data e ora', kind: 'meta', questionId: '' },
      { key: '_email', label: 'E-mail', kind: 'meta', questionId: '' },
      { key: 'a', label: 'Hobby', kind: 'multi', questionId: 'a', options: ['X', 'Y'], other: true },
      { key: 'g::0', label: 'Quanto [Pane]', kind: 'choice', questionId: 'g', options: ['Poco', 'Molto'] },
      { key: 'g::1', label: 'Quanto [Vino]', kind: 'choice', questionId: 'g', options: ['Poco', 'Molto'] },
      { key: 'r', label: 'Voto', kind: 'number', questionId: 'r', min: 1, max: 4 },
      { key: 'k', label: 'Scala', kind: 'number', questionId: 'k', min: 0, max: 10 },
    ]);
    expect(surveyColumns(questions, true).map((c) => c.key)).not.toContain('_email');
  });
});

describe('validateSurvey', () => {
  it.each<[string, Partial<Survey>, string[]]>([
    ['a publishable survey', {}, []],
    ['only descriptive items, blank title', { title: ' ', questions: [q({ type: 'section' }), q({ type: 'text', title: '' })] },
      ['Manca il titolo dell’indagine.', 'Aggiungi almeno una domanda.']],
    ['blank question text, once', { questions: [q({ title: '' }), q({ title: ' ' })] }, ['Alcune domande non hanno il testo.']],
    ['one real option', { questions: [q({ type: 'radio', options: ['A', ' '] })] }, ['Le domande a scelta hanno bisogno di almeno due opzioni.']],
    ['grid without columns or rows', { questions: [q({ type: 'grid', options: [''], rows: [' '] })] },
      ['Le domande a scelta hanno bisogno di almeno due opzioni.', 'Le griglie hanno bisogno di almeno una riga.', ]],
    ['repeated options, blanks counted', { questions: [q({ type: 'checkbox', options: ['A', 'B ', 'B'] }), q({ type: 'dropdown', options: ['A', 'B', '', ''] })] },
      ['Alcune domande hanno opzioni ripetute.']],
    ['a deadline in 4 minutes', { deadline: '2026-05-10T12:04' }, ['La scadenza è già passata (o è troppo vicina).']],
    ['a deadline in 6 minutes', { deadline: '2026-05-10T12:06' }, []],
  ])('%s', (_, patch, problems) => {
    expect(validateSurvey(survey(patch), NOW)).toEqual(problems);
  });
});

describe('deadlineTime', () => {
  it('reads the text as local time and refuses what is not one', () => {
    expect(deadlineTime('2026-05-10T12:06')).toBe(new Date(2026, 4, 10, 12, 6).getTime());
    expect([deadlineTime(null), deadlineTime(''), deadlineTime('domani')]).toEqual([null, null, null]);
  });
});
