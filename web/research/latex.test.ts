import { describe, expect, it } from 'vitest';
import { LATEX_ACCENTS, latexToUnicode } from './latex';

describe('latexToUnicode', () => {
  it('converts every common form as it stands', () => {
    for (const [latex, text] of LATEX_ACCENTS) expect(latexToUnicode(`x${latex}y`)).toBe(`x${text}y`);
  });

  it.each([
    ['J{\\"u}rgensen', 'Jürgensen'],
    ['{\\"O}zkal', 'Özkal'],
    ['\\c{C}etinkaya', 'Çetinkaya'],
    ['Aks{\\i}n', 'Aksın'],
    ['Bronis{\\l}aw', 'Bronisław'],
    ['\\v{S}koda \\v c \\H{o} \\k{a} \\r{A} \\u{g} \\={a} \\.{Z} \\d{s} \\b{k}', 'Škoda č ő ą Å ğ ā Ż ṣ ḵ'],
    // As in TeX, a control word takes the spaces after it.
    ['\\^{\\i}le \\"\\i \\\'{\\j}', 'île ïj́'],
    ['{\\\'E}cole \\`{A} \\~{N}', 'École À Ñ'],
    ['\\o\\O{} \\ss{} \\ae\\AE\\oe\\OE\\aa\\AA{} \\L', 'øØ ß æÆœŒåÅ Ł'],
    ['100\\$ \\#1 A\\&B 5\\% a\\_b', '100$ #1 A&B 5% a_b'],
    ['D.~E.\\,Knuth', 'D. E. Knuth'],
    ['1990---2000 and 3--5', '1990—2000 and 3–5'],
    ['The \\TeX book, \\LaTeX{} and \\BibTeX', 'The TeX book, LaTeX and BibTeX'],
    ['and\\slash or\\ldots', 'and/or…'],
    ['\\emph{Nota} \\mkbibquote{citata} \\mbox{G-Animal\'s}', "Nota citata G-Animal's"],
    ['{\\LuaTeX} and {\\CSTUG{}}', 'LuaTeX and CSTUG'],
    ['{\\em Titolo} in {\\bf grassetto}', 'Titolo in grassetto'],
    ['``virgolette\'\'', '“virgolette”'],
    ['$O(n \\log n)$', 'O(n log n)'],
    ['  molti   \n spazi ', 'molti spazi'],
  ])('%s', (latex, text) => {
    expect(latexToUnicode(latex)).toBe(text);
  });

  it('writes composed characters', () => {
    expect(latexToUnicode('\\"{u}')).toBe('ü'.normalize('NFC'));
    expect(latexToUnicode('\\"{u}')).toHaveLength(1);
  });

  it('leaves hyphens and tildes of addresses alone', () => {
    expect(latexToUnicode('https://host.org/~me/a--b\\_c', 'address')).toBe('https://host.org/~me/a--b_c');
    expect(latexToUnicode('10.1000/a--b', 'address')).toBe('10.1000/a--b');
  });
});
