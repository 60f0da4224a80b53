import { describe, expect, it } from 'vitest';
import { columnLetters, reportLabel } from './labels';

describe('report labels', () => {
  it.each([['pt-BR', 'Apêndice'], ['zh_Hant', '附录'], ['DE', 'Anhang'], ['xx', 'Appendix'], ['', 'Appendix']])(
    'reads %j in its base language', (lang, expected) => expect(reportLabel(lang, 'appendix')).toBe(expected));

  it.each([[0, 'A'], [25, 'Z'], [26, 'AA'], [27, 'AB'], [701, 'ZZ'], [702, 'AAA']])(
    'names column %d %s', (index, expected) => expect(columnLetters(index)).toBe(expected));
});
