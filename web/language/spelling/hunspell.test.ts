import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { affCharset, decodeDictionaryText } from './charsets';
import { HunspellSpeller } from './hunspell';

const FIXTURES = path.join(__dirname, 'fixtures');
const SYSTEM = '/usr/share/hunspell';

function readPair(base: string): { aff: string; dic: string } {
  const affBytes = fs.readFileSync(`${base}.aff`);
  const charset = affCharset(affBytes);
  return { aff: decodeDictionaryText(affBytes, charset), dic: decodeDictionaryText(fs.readFileSync(`${base}.dic`), charset) };
}

function speller(base: string): HunspellSpeller {
  const { aff, dic } = readPair(base);
  return new HunspellSpeller(aff, dic);
}

/** The reference speller's verdict on each word: "^" keeps a word from being read as a command. */
function oracle(base: string, words: string[]): boolean[] {
  const run = spawnSync('hunspell', ['-d', base, '-i', 'utf-8', '-a'], { input: words.map((w) => `^${w}\n`).join(''), encoding: 'utf8' });
  if (run.error) throw new Error('The hunspell command is missing: install the Debian package "hunspell".');
  const answers = run.stdout.split('\n').slice(1).filter((line) => line !== '');
  expect(answers).toHaveLength(words.length);
  return answers.map((line) => /^[*+-]/.test(line));
}

describe('verdicts agree with the reference speller', () => {
  it.each([
    ['two-character flags', 'long', ['walk', 'walks', 'walked', 'unwalk', 'unwalks', 'unwalked', 'baked', 'bakes', 'cats', 'cat', 'wlak']],
    ['numbered flags', 'num', ['fast', 'faster', 'city', 'cities', 'cityer', 'citys', 'fastes']],
    ['UTF-8 flags through aliases', 'utf8-alias', ['mañ', 'mañña', 'köl', 'kölña', 'kölës', 'mañës']],
    ['cross products and twofold suffixes', 'affixes', ['happies', 'happyness', 'happiness', 'redo', 'predo', 'replay', 'replays', 'preplays', 'preplay', 'helpful', 'helpfully', 'helply', 'helps', 'kindness', 'rekind']],
    ['needed affixes, forbidden words and compounds', 'compound', ['football', 'footballs', 'houseboat', 'part', 'parts', 'boats', 'boat', 'linfoot', 'footlin', 'lin', 'ballhouse', 'ballfoo', 'footb']],
    ['input conversion and ignored characters', 'iconv', ['l’amico', "l'amico", 'ﬁle', 'ﬁles', 'casa', 'ca\u00ADsa', 'cassa']],
    ['an ISO 8859-15 pair', 'latin9', ['cœur', 'cœurs', 'œuvre', 'œuvres', 'café', 'cafés']],
  ])('%s', (_name, fixture, words) => {
    const base = path.join(FIXTURES, fixture);
    const ours = speller(base);
    expect(words.map((word) => ours.check(word))).toEqual(oracle(base, words));
  });

  it('takes case as the reference speller does with the Italian dictionary', () => {
    const base = path.join(SYSTEM, 'it_IT');
    const words = ['cASA', 'RoMa', 'roma', 'Casa', 'CASA', 'Roma', 'ROMA', 'casa'];
    const ours = speller(base);
    expect(words.map((word) => ours.check(word))).toEqual(oracle(base, words));
  });
});

describe('reading the files', () => {
  it('decodes both files of a pair in the charset the .aff declares', () => {
    const latin9 = fs.readFileSync(path.join(FIXTURES, 'latin9.aff'));
    expect(affCharset(latin9)).toBe('iso-8859-15');
    expect(readPair(path.join(FIXTURES, 'latin9')).dic).toContain('cœur/S');
  });

  it('tolerates carriage returns, comments, a count line, morphology and broken conditions', () => {
    const aff = 'SET UTF-8\r\n# rules\r\nSFX S Y 2\r\nSFX S 0 s [^s # unclosed bracket counts as no condition\r\nSFX S 0 es (((a+)+)+)$\r\nSFX\r\n';
    const ours = new HunspellSpeller(aff, '2\r\nbus/S po:noun\r\na\\/b\r\n\tindented\r\n');
    expect([ours.check('buss'), ours.check('buses'), ours.check('a/b'), ours.size]).toEqual([true, false, true, 2]);
  });

  it('reads a condition literally outside brackets, so no pattern of the file backtracks', () => {
    const ours = new HunspellSpeller('SFX S Y 1\nSFX S 0 s a+.\n', '1\nta+x/S\n');
    expect([ours.check('ta+xs'), ours.check('taaxs')]).toEqual([true, false]);
  });
});

describe('suggestions', () => {
  const aff = 'SET UTF-8\nREP 1\nREP ph f\n';
  const dic = '5\ncasa\nfoto\nRoma\nporta\ncarta\n';

  it.each([
    ['an insertion without a TRY line', 'csa', 'casa'],
    ['the replacement table first', 'photo', 'foto'],
    ['a capital kept from the word typed', 'Csa', 'Casa'],
    ['a split into two known words', 'portacarta', 'porta carta'],
  ])('%s', (_name, word, expected) => {
    expect(new HunspellSpeller(aff, dic).suggest(word)).toContain(expected);
  });

  it('puts replacement-table candidates before edits and offers no inner capitals the word lacks', () => {
    const ours = new HunspellSpeller('REP 2\nREP z R\nREP to ta\n', '3\npoRto\nporto\npozta\n');
    expect(ours.suggest('pozto')).toEqual(['pozta', 'porto']);
  });

  it('stops generating candidates when the time budget is spent, but still offers replacements', () => {
    let clock = 0;
    const ours = new HunspellSpeller(aff, dic);
    expect(ours.suggest('csa', 6, () => (clock += 200))).toEqual([]);
    expect(ours.suggest('photo', 6, () => (clock += 200))).toEqual(['foto']);
  });
});
