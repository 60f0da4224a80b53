import { describe, expect, it } from 'vitest';
import { countContentWords, passageText, quoteBlock, sourceTime } from './selection';
import { segmentsToDoc } from './transcriptText';

describe('passages quoted from a transcript', () => {
  it.each([
    ['[00:05] Marta: sì\n\n[01:02:03]   poi no', 'Marta: sì\n\npoi no'],
    ['  metà frase [00:07] resta ', 'metà frase [00:07] resta'],
    ['[00:05]', ''],
  ])('%j without stamps is %j', (selected, passage) => expect(passageText(selected)).toBe(passage));

  it.each([['[01:05] testo', ', 01:05'], ['[01:02:05] x', ', 01:02:05'], ['senza', '']])('the source time of %j', (paragraph, time) => {
    expect(sourceTime(paragraph)).toBe(time);
  });

  it('quotes two paragraphs and closes with the italic source', () => {
    const quote = quoteBlock('primo\n\nsecondo', 'Intervista, 00:05');
    expect(quote.type).toBe('blockquote');
    expect(quote.content!.map((p) => [p.content![0].text, p.content![0].marks?.[0]?.type ?? null])).toEqual([
      ['primo', null], ['secondo', null], ['(Intervista, 00:05)', 'italic'],
    ]);
  });

  it('counts the words of every run, stamps included', () => {
    expect(countContentWords(segmentsToDoc([{ start: 0, end: 1, text: 'due parole', speaker: 'A' }], { A: 'Ada' }))).toBe(4);
  });
});
