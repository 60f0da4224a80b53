import { describe, expect, it } from 'vitest';
import { documentSentences, repetitionAnalyser, repetitionMarks, repetitionTokens, similarSentences, wordRepetitions } from './repetitions';
import type { TextMap } from './textSpan';

/** A paragraph's map starting at a document position; "¤" stands for an inline node (a note, a citation). */
function paragraph(text: string, from = 1): TextMap {
  let position = from;
  const positions = [...text].flatMap((char) => {
    const units = char.length;
    if (char === '¤') {
      position += 1;
      return [null];
    }
    const taken = Array.from({ length: units }, (_, i) => position + i);
    position += units;
    return taken;
  });
  return { text: text.replace(/¤/g, ' '), positions, from, to: position };
}

/** Distinct filler words that are never repeated: "fila", "filb", … "filaa", … */
function fillers(count: number, start = 0): string[] {
  return Array.from({ length: count }, (_, i) => `fil${(start + i).toString(26).replace(/./g, (d) => String.fromCharCode(97 + parseInt(d, 26)))}x`);
}

/** A paragraph with `word` at the given word indexes and fillers elsewhere. */
function withWordAt(word: string, indexes: number[], length = Math.max(...indexes) + 5): TextMap {
  const words = fillers(length);
  indexes.forEach((index) => (words[index] = word));
  return paragraph(words.join(' '));
}

const wordMarks = (map: TextMap) => repetitionMarks([map], 'it').filter((mark) => mark.kind === 'word');

describe('word repetitions', () => {
  it.each([
    ['twice 30 words apart', 'analisi', [0, 30], 2],
    ['twice 40 words apart', 'analisi', [10, 50], 2],
    ['twice 50 words apart', 'analisi', [0, 50], 0],
    ['three times within 60 words', 'analisi', [0, 45, 59], 3],
    ['three times over 61 words', 'analisi', [0, 45, 86], 0],
    ['five times anywhere', 'analisi', [0, 100, 200, 300, 400], 5],
    ['a three-letter word five times', 'bus', [0, 2, 4, 6, 8], 0],
    ['a stop word five times', 'questo', [0, 2, 4, 6, 8], 0],
    ['an acronym five times', 'NATO', [0, 2, 4, 6, 8], 0],
    ['a word written with digits five times', 'covid19', [0, 2, 4, 6, 8], 0],
    ['in other cases and apostrophes', 'Dell’analisi', [0, 10], 2],
  ])('%s: %s marks', (_name, word, indexes, marked) => {
    expect(wordMarks(withWordAt(word, indexes))).toHaveLength(marked);
  });

  it('counts one running index across paragraphs and gives every mark the total count', () => {
    const first = paragraph(`${fillers(30).join(' ')} metodo`);
    const second = paragraph(`metodo ${fillers(100, 40).join(' ')} Metodo`, first.to + 2);
    expect(wordMarks(second)).toEqual([]);
    const both = wordRepetitions(repetitionTokens([first, second], 'it'));
    expect(both.map((m) => [m.surface, m.count, m.key])).toEqual([
      ['metodo', 3, 'metodo'],
      ['metodo', 3, 'metodo'],
    ]);
    expect([both[0].from, both[1].from]).toEqual([first.to - 6, second.from]);
  });

  it('leaves out an occurrence that an inline node cuts, and reads emoji and right-to-left text', () => {
    const map = paragraph('analisi 😀 ana¤lisi مرحبا analisi مرحبا');
    const marks = wordMarks(map);
    expect(marks.map((m) => [map.text.slice(m.from - 1, m.to - 1), m.from, m.to, m.count])).toEqual([
      ['analisi', 1, 8, 2],
      ['مرحبا', 21, 26, 2],
      ['analisi', 27, 34, 2],
      ['مرحبا', 35, 40, 2],
    ]);
  });
});

describe('similar sentences', () => {
  const similar = [
    'La ricerca analizza dati raccolti nelle scuole primarie.',
    'Poi il tempo cambia rapidamente sopra montagne lontane.',
    'La ricerca analizza dati raccolti nelle scuole secondarie!',
  ];

  it('marks two sentences sharing 60 % of their words with one key, and not a different one', () => {
    const marks = repetitionMarks([paragraph(similar.join(' '))], 'it').filter((m) => m.kind === 'phrase');
    expect(marks.map((m) => [m.surface, m.key, m.count])).toEqual([
      [similar[0], 'p0', 2],
      [similar[2], 'p0', 2],
    ]);
  });

  it('cuts after closing quotes and brackets, and ignores sentences of fewer than five words', () => {
    const map = paragraph('«Uno due tre quattro cinque sei.» (Breve frase qui.) Altro: uno due tre quattro cinque sette?');
    expect(documentSentences([map], 'it').map((s) => s.surface)).toEqual(['«Uno due tre quattro cinque sei.»', 'Altro: uno due tre quattro cinque sette?']);
  });

  it('joins a third similar sentence to the first one’s group', () => {
    const map = paragraph([similar[0], similar[2], 'La ricerca analizza dati raccolti nelle scuole medie.'].join(' '));
    const marks = similarSentences(documentSentences([map], 'it'));
    expect(marks.map((m) => [m.key, m.count])).toEqual([
      ['p0', 3],
      ['p0', 3],
      ['p0', 3],
    ]);
  });

  it('never throws on odd text', () => {
    for (const text of ['', '...', '¤¤¤', '!!! ??? …', 'a'.repeat(10_000), '😀'.repeat(50)]) {
      expect(() => repetitionMarks([paragraph(text)], 'it')).not.toThrow();
    }
    expect(() => repetitionMarks([paragraph('研究数据研究数据研究数据研究数据研究数据。')], 'zh')).not.toThrow();
  });
});

describe('the analysis from one pass to the next', () => {
  const study = 'La ricerca misura il tempo di risposta degli studenti universitari.';
  const nearStudy = 'La ricerca misura il tempo di risposta degli studenti liceali.';
  const survey = 'Il questionario raccoglie opinioni anonime sulle lezioni serali.';
  const gap = fillers(30, 500).join(' ');

  /** A document of paragraphs one after the other, as the editor lays them out. */
  function blocks(texts: string[]): TextMap[] {
    const maps: TextMap[] = [];
    for (const text of texts) maps.push(paragraph(text, maps.length ? maps[maps.length - 1].to + 2 : 1));
    return maps;
  }

  // Each step is the whole document after an edit, with the sentence marks and the marks of "analisi" a
  // reader finds in it; the same analyser sees the steps in order.
  const steps: [string, string[], string, number, number][] = [
    ['the first pass', [study, `analisi ${gap}`, `analisi ${survey}`], 'it', 0, 2],
    ['a word typed at the end of a paragraph', [study, `analisi ${gap}`, `analisi ${survey} analisi`], 'it', 0, 3],
    ['a near-duplicate paragraph inserted first', [nearStudy, study, `analisi ${gap}`, `analisi ${survey} analisi`], 'it', 2, 3],
    ['words typed between two occurrences', [nearStudy, study, `analisi ${gap} ${fillers(25, 900).join(' ')}`, `analisi ${survey} analisi`], 'it', 2, 2],
    ['the first paragraph deleted', [study, `analisi ${gap}`, `analisi ${survey} analisi`], 'it', 0, 3],
    ['a paragraph duplicated', [study, study, `analisi ${gap}`, `analisi ${survey} analisi`], 'it', 2, 3],
    ['one of the twins no longer alike', [study, 'Il giardino botanico ospita piante rare provenienti da lontano.', `analisi ${gap}`, survey], 'it', 0, 0],
    ['a note put where a space stood (same text)', [study.replace('tempo di', 'tempo¤di'), study, `analisi ${gap}`, survey], 'it', 1, 0],
    ['an edit that brings a paragraph back', [study, study, `analisi ${gap}`, survey], 'it', 2, 0],
    ['another language', [study, study, `analisi ${gap}`, survey], 'zh', 2, 0],
    ['everything deleted', [''], 'it', 0, 0],
    ['typing again', [study, nearStudy], 'it', 2, 0],
  ];

  it('gives after every edit the marks of a whole analysis', () => {
    const analyse = repetitionAnalyser();
    for (const [edit, texts, lang, phrases, analisi] of steps) {
      const maps = blocks(texts);
      const whole = repetitionMarks(maps, lang);
      expect([whole.filter((m) => m.kind === 'phrase').length, whole.filter((m) => m.key === 'analisi').length], edit).toEqual([phrases, analisi]);
      expect(analyse(maps, lang), edit).toEqual(whole);
    }
  });
});
