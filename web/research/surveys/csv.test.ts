import { describe, expect, it } from 'vitest';
import type { Survey, SurveyColumn, SurveyResponse } from '../../document/project';
import { newSurvey } from './model';
import { localDateTimeText, parseCsv, surveyCsv, withImportedCsv } from './csv';

const COLUMNS: SurveyColumn[] = [
  { key: '_submitted', label: 'Data e ora', kind: 'meta', questionId: '' },
  { key: 'age', label: 'Età, anni, sesso', kind: 'number', questionId: 'age' },
  { key: 'hobby', label: 'Hobby', kind: 'multi', questionId: 'hobby', options: ['Calcio', 'Musica'], other: true },
  { key: 'note', label: 'Note', kind: 'text', questionId: 'note' },
];
const T1 = new Date(2026, 2, 10, 9, 15, 30).getTime();
const T2 = new Date(2026, 11, 1, 18, 5, 0).getTime();

function surveyWith(rows: SurveyResponse[]): Survey {
  return { ...newSurvey(1), title: 'Abitudini', data: { columns: COLUMNS, rows, fetchedAt: 1 } };
}

const ROWS: SurveyResponse[] = [
  { id: 'r1', submittedAt: T1, values: { age: -3, hobby: ['Calcio', 'Musica'], note: '=HYPERLINK("http://x","y")' }, excluded: false },
  { id: 'r2', submittedAt: T2, values: { age: 2.5, hobby: null, note: 'uno; "due", tre\nquattro' }, excluded: true },
  { id: 'r3', submittedAt: T2, values: { note: '-3' }, excluded: false },
  { id: 'r4', submittedAt: T2, values: { note: '@SUM(A1)\t+1' }, excluded: false },
];

describe('surveyCsv', () => {
  it('writes a BOM, CR LF lines, quotes what needs it and neutralises formulas but not numbers', () => {
    // The local text of the machine's locale, quoted when it holds a comma ("03/10/2026, 09:15:30").
    const stamp = (time: number) => (localDateTimeText(time).includes(',') ? `"${localDateTimeText(time)}"` : localDateTimeText(time));
    expect(surveyCsv(surveyWith(ROWS))).toBe(
      '\uFEFFData e ora;"Età, anni, sesso";Hobby;Note;Esclusa\r\n' +
        `${stamp(T1)};-3;"Calcio; Musica";"'=HYPERLINK(""http://x"",""y"")";\r\n` +
        `${stamp(T2)};2.5;;"uno; ""due"", tre\nquattro";1\r\n` +
        `${stamp(T2)};;;-3;\r\n` +
        `${stamp(T2)};;;"'@SUM(A1)\t+1";\r\n`,
    );
  });
});

describe('parseCsv', () => {
  it.each<[string, string, string[][]]>([
    ['more tabs than semicolons', 'a\tb;c\tdd\n1\t2;3\t4', [['a', 'b;c', 'dd'], ['1', '2;3', '4']]],
    ['commas inside quotes do not count', '"Età, anni, sesso";Hobby\r\n3;x', [['Età, anni, sesso', 'Hobby'], ['3', 'x']]],
    ['commas outside quotes win', 'a,b,c;d\n1,2,3;4', [['a', 'b', 'c;d'], ['1', '2', '3;4']]],
    ['ties go to the semicolon', 'a;b,c\n', [['a', 'b,c']]],
    ['doubled quotes, CR line ends, last line without end', '"x ""y"""\r"2\n3"\r4', [['x "y"'], ['2\n3'], ['4']]],
    ['blank rows dropped, ragged rows kept', 'a;b\n ; \n\n1\n1;2;3', [['a', 'b'], ['1'], ['1', '2', '3']]],
    ['BOM only', '\uFEFF', []],
    ['empty', '', []],
  ])('%s', (_, text, rows) => {
    expect(parseCsv(text)).toEqual(rows);
  });
});

describe('withImportedCsv', () => {
  it('reads its own export back: values, exclusions, times and the neutralised texts', () => {
    const survey = surveyWith(ROWS);
    const imported = withImportedCsv(surveyWith([]), surveyCsv(survey), 99)!;
    expect(imported.count).toBe(4);
    expect(imported.survey.data!.rows.map((row) => [row.submittedAt, row.values, row.excluded, row.edited])).toEqual(
      ROWS.map((row) => [row.submittedAt, { age: row.values.age ?? null, hobby: row.values.hobby ?? null, note: row.values.note }, row.excluded, true]),
    );
  });

  it('takes the stored ids in order, then new manual ones; reads ISO times, marks and decimal commas', () => {
    const text = 'Data e ora;Età, anni, sesso;Hobby;Excluded;Altro\n2026-03-10T08:00:00Z;"4,5";" Calcio ;; Musica ";x;ignorata\nieri;quattro;;SÌ\n;;;no';
    const imported = withImportedCsv(surveyWith(ROWS.slice(0, 1)), text, 99)!;
    expect(imported.survey.data!.rows).toEqual([
      { id: 'r1', submittedAt: Date.parse('2026-03-10T08:00:00Z'), values: { age: 4.5, hobby: ['Calcio', 'Musica'] }, edited: true, excluded: true },
      { id: expect.stringMatching(/^manual-/), submittedAt: 99, values: { age: 'quattro', hobby: null }, edited: true, excluded: true },
      { id: expect.stringMatching(/^manual-/), submittedAt: 99, values: { age: null, hobby: null }, edited: true, excluded: false },
    ]);
  });

  it.each<[string, string]>([
    ['a foreign header', 'Nome;Cognome\nAda;Lovelace\n'],
    ['a header only', '\uFEFFData e ora;Note\r\n'],
    ['nothing', ''],
    ['undecodable bytes', new TextDecoder().decode(new Uint8Array([0xff, 0xfe, 0x3b, 0x0a, 0x31]))],
  ])('changes nothing for %s', (_, text) => {
    expect(withImportedCsv(surveyWith(ROWS), text)).toBeNull();
  });
});
