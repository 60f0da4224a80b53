import { describe, expect, it } from 'vitest';
import { applySpokenPunctuation, isInventedPhrase, leadingNewParagraph, trailingNewParagraph } from './spokenPunctuation';

describe('applySpokenPunctuation', () => {
  it.each([
    ['it', 'ciao virgola come stai punto interrogativo', 'ciao, come stai?'],
    ['it', 'dal punto di vista teorico punto', 'dal punto di vista teorico.'],
    ['it', 'primo punto e secondo', 'primo punto e secondo'],
    ['it', 'elenco due punti uno punto e virgola due', 'elenco: uno; due'],
    ['it', 'fine punto a capo Nuovo inizio', 'fine.\nNuovo inizio'],
    ['it', 'Virgola maiuscola', ', maiuscola'],
    ['it', 'virgolette restano', 'virgolette restano'],
    ['en', 'hello comma world full stop new paragraph next', 'hello, world.\nnext'],
    ['en', 'wow exclamation point', 'wow!'],
    ['es', 'hola coma adiós punto y aparte siguiente punto', 'hola, adiós\nsiguiente.'],
    ['de', 'Hallo Komma Welt Punkt neuer Absatz', 'Hallo, Welt.\n'],
    ['fr', "vraiment point d'interrogation à la ligne", 'vraiment?\n'],
    ['fr', 'la ligne droite', 'la ligne droite'],
    ['pt', 'olá vírgula mundo ponto', 'olá, mundo.'],
    ['ja', 'テスト comma', 'テスト comma'],
  ])('%s: %s', (language, text, expected) => {
    expect(applySpokenPunctuation(text, language)).toBe(expected);
  });
});

describe('trailingNewParagraph', () => {
  it.each([
    ['it', 'Questa è la fine nuovo paragrafo.', 'Questa è la fine.\n'],
    ['it', 'Questa è la fine. Nuovo paragrafo.', 'Questa è la fine.\n'],
    ['it', 'Davvero? A capo', 'Davvero?\n'],
    ['it', 'Nuovo paragrafo.', '\n'],
    ['it', 'Il nuovo paragrafo inizia qui.', 'Il nuovo paragrafo inizia qui.'],
    ['en', 'That is all, new paragraph!', 'That is all.\n'],
    ['ja', '新しい段落', '新しい段落'],
  ])('%s: %s', (language, text, expected) => {
    expect(trailingNewParagraph(text, language)).toBe(expected);
  });
});

describe('leadingNewParagraph', () => {
  it.each([
    ['it', 'Nuovo paragrafo. Le conclusioni arrivano.', '\nLe conclusioni arrivano.'],
    ['it', 'a capo, e poi', '\ne poi'],
    ['it', 'Il nuovo paragrafo.', 'Il nuovo paragrafo.'],
    ['en', 'New line Next words', '\nNext words'],
    ['ja', '新しい段落', '新しい段落'],
  ])('%s: %s', (language, text, expected) => {
    expect(leadingNewParagraph(text, language)).toBe(expected);
  });
});

describe('invented phrases', () => {
  it.each([
    ['Grazie per la visione.', true],
    ['grazie a tutti', true],
    ["Grazie a tutti per l'attenzione.", true],
    ['[musica]', true],
    ['(applausi)', true],
    ['Thank you for watching.', true],
    ['Sottotitoli creati dalla comunità Amara.org', true],
    ['Subtitles by the community', true],
    ['Grazie al professore per la disponibilità.', false],
    ['La tesi (prima parte) è pronta.', false],
    ['Thank you all for coming.', false],
  ])('%s → %s', (text, invented) => {
    expect(isInventedPhrase(text)).toBe(invented);
  });
});
