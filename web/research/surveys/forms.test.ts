import { describe, expect, it } from 'vitest';
import type { SurveyQuestion } from '../../document/project';
import { newQuestion } from './model';
import { formItemToQuestion, formQuestionMap, parseFormLink, questionToFormItem, type FormItem } from './forms';

const question = (patch: Partial<SurveyQuestion>): SurveyQuestion => ({ ...newQuestion(patch.type ?? 'short'), id: 'q1', title: 'Domanda', ...patch });

describe('questionToFormItem', () => {
  it.each<[string, Partial<SurveyQuestion>, FormItem]>([
    ['scale low 3 → 1, high 12 → 10', { type: 'scale', low: 3, high: 12, lowLabel: ' ', highLabel: 'Tanto' },
      { title: 'Domanda', questionItem: { question: { scaleQuestion: { low: 1, high: 10, highLabel: 'Tanto' } } } }],
    ['scale low 0 kept, high 1 → 2', { type: 'scale', low: 0, high: 1, lowLabel: '', highLabel: '' },
      { title: 'Domanda', questionItem: { question: { scaleQuestion: { low: 0, high: 2 } } } }],
    ['rating 2 → 3 levels', { type: 'rating', high: 2, ratingIcon: 'HEART', required: true },
      { title: 'Domanda', questionItem: { question: { required: true, ratingQuestion: { ratingScaleLevel: 3, iconType: 'HEART' } } } }],
    ['radio with blank options', { type: 'radio', options: ['', '  '] },
      { title: 'Domanda', questionItem: { question: { choiceQuestion: { type: 'RADIO', options: [{ value: 'Opzione 1' }] } } } }],
    ['dropdown other dropped', { type: 'dropdown', options: ['A', 'B'], other: true },
      { title: 'Domanda', questionItem: { question: { choiceQuestion: { type: 'DROP_DOWN', options: [{ value: 'A' }, { value: 'B' }] } } } }],
    ['checkbox: other, shuffle, cleaned options', { type: 'checkbox', options: ['A\nx', 'A x', '', 'B'], other: true, shuffle: true },
      { title: 'Domanda', questionItem: { question: { choiceQuestion: { type: 'CHECKBOX', options: [{ value: 'A x' }, { value: 'B' }, { isOther: true }], shuffle: true } } } }],
    ['title on one line, description trimmed', { type: 'paragraph', title: ' Due\r\nrighe ', description: ' Nota ' },
      { title: 'Due righe', description: 'Nota', questionItem: { question: { textQuestion: { paragraph: true } } } }],
    ['blank title', { type: 'short', title: '  ' }, { title: '—', questionItem: { question: { textQuestion: { paragraph: false } } } }],
    ['datetime', { type: 'datetime' }, { title: 'Domanda', questionItem: { question: { dateQuestion: { includeYear: true, includeTime: true } } } }],
    ['time', { type: 'time' }, { title: 'Domanda', questionItem: { question: { timeQuestion: { duration: false } } } }],
    ['section', { type: 'section' }, { title: 'Domanda', pageBreakItem: {} }],
    ['text', { type: 'text' }, { title: 'Domanda', textItem: {} }],
    ['grid without rows or columns', { type: 'grid', rows: [' '], options: [], required: true },
      { title: 'Domanda', questionGroupItem: { questions: [{ required: true, rowQuestion: { title: '—' } }], grid: { columns: { type: 'RADIO', options: [{ value: '—' }] } } } }],
    ['checkgrid', { type: 'checkgrid', rows: ['A', 'B'], options: ['Sì', 'No'], shuffle: true },
      { title: 'Domanda', questionGroupItem: { questions: [{ rowQuestion: { title: 'A' } }, { rowQuestion: { title: 'B' } }], grid: { columns: { type: 'CHECKBOX', options: [{ value: 'Sì' }, { value: 'No' }] }, shuffleQuestions: true } } }],
  ])('%s', (_, patch, item) => {
    expect(questionToFormItem(question(patch))).toEqual(item);
  });
});

describe('formItemToQuestion', () => {
  it.each<[string, FormItem, Partial<SurveyQuestion>]>([
    ['page break', { title: 'Parte 2', pageBreakItem: {} }, { type: 'section', title: 'Parte 2' }],
    ['no question', { title: 'Intro', questionItem: {} }, { type: 'text' }],
    ['choice with other', { title: 'C', questionItem: { question: { required: true, choiceQuestion: { type: 'CHECKBOX', options: [{ value: 'A' }, { isOther: true }], shuffle: true } } } },
      { type: 'checkbox', options: ['A'], other: true, shuffle: true, required: true }],
    ['blank radio', { questionItem: { question: { choiceQuestion: { type: 'RADIO' } } } }, { type: 'radio', title: '', options: [], other: false }],
    ['dropdown', { title: 'D', questionItem: { question: { choiceQuestion: { type: 'DROP_DOWN', options: [{ value: 'X' }] } } } }, { type: 'dropdown', options: ['X'] }],
    ['scale defaults low 1', { title: 'S', questionItem: { question: { scaleQuestion: { high: 7, lowLabel: 'no' } } } }, { type: 'scale', low: 1, high: 7, lowLabel: 'no', highLabel: '' }],
    ['rating', { title: 'R', questionItem: { question: { ratingQuestion: { ratingScaleLevel: 4 } } } }, { type: 'rating', low: 1, high: 4, ratingIcon: 'STAR' }],
    ['date with time', { title: 'T', questionItem: { question: { dateQuestion: { includeTime: true } } } }, { type: 'datetime' }],
    ['time', { title: 'T', questionItem: { question: { timeQuestion: {} } } }, { type: 'time' }],
    ['paragraph', { title: 'P', questionItem: { question: { textQuestion: { paragraph: true } } } }, { type: 'paragraph' }],
    ['unknown question kind', { title: 'F', questionItem: { question: { required: true } } }, { type: 'short', required: true }],
    ['grid of checkboxes', {
      title: 'G',
      questionGroupItem: { questions: [{ required: true, rowQuestion: { title: 'A' } }, { rowQuestion: { title: 'B' } }], grid: { columns: { type: 'CHECKBOX', options: [{ value: 'Sì' }] } } },
    }, { type: 'checkgrid', rows: ['A', 'B'], options: ['Sì'], required: true }],
  ])('%s', (_, item, expected) => {
    expect(formItemToQuestion(item, 'id-1')).toMatchObject({ id: 'id-1', ...expected });
  });

  it('reads back what it published, type by type', () => {
    const types = ['radio', 'checkbox', 'dropdown', 'short', 'paragraph', 'scale', 'rating', 'grid', 'checkgrid', 'date', 'datetime', 'time', 'section'] as const;
    for (const type of types) {
      const original = question({ type });
      const back = formItemToQuestion(questionToFormItem(original), original.id);
      expect([type, back.type, back.options, back.rows]).toEqual([type, type, original.options, original.rows]);
    }
  });
});

describe('formQuestionMap', () => {
  it('pairs items and questions by position; grid rows get "::" and their index', () => {
    const items: FormItem[] = [
      { title: 'Intro', textItem: {} },
      { questionItem: { question: { questionId: 'f-radio' } } },
      { questionGroupItem: { questions: [{ questionId: 'f-row-a' }, { questionId: 'f-row-b' }] } },
    ];
    const questions = [question({ id: 'intro', type: 'text' }), question({ id: 'r' }), question({ id: 'g', type: 'grid', rows: ['A', 'B'] })];
    expect(formQuestionMap({ items }, questions)).toEqual({ 'f-radio': 'r', 'f-row-a': 'g::0', 'f-row-b': 'g::1' });
  });
});

describe('parseFormLink', () => {
  const id = '1FAIpQLSfA_b-cdefghijklmnopq';
  it.each<[string, string, string | null]>([
    ['edit link', `https://docs.google.com/forms/d/${id}/edit#responses`, id],
    ['bare id with spaces', `  ${id}\n`, id],
    ['respondent link', `https://docs.google.com/forms/d/e/${id}/viewform`, null],
    ['id too short', 'https://docs.google.com/forms/d/abc/edit', null],
    ['another text', 'una frase qualsiasi con spazi e parole', null],
    ['empty', '', null],
  ])('%s', (_, text, expected) => {
    expect(parseFormLink(text)).toBe(expected);
  });
});
