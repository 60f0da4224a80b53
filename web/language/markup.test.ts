import { describe, expect, it } from 'vitest';
import { fromInlineMarkup, splitMarkup, toInlineMarkup, type InlineNode } from './markup';

const cite: InlineNode = { type: 'cite', attrs: { sourceId: 's1' } };
const note: InlineNode = { type: 'footnote', attrs: { id: 'n1' } };
const link = (href: string) => ({ type: 'link', attrs: { href } });

describe('inline markup', () => {
  const nodes: InlineNode[] = [
    { type: 'text', text: 'A & B ' },
    { type: 'text', text: 'forte', marks: [{ type: 'bold' }, { type: 'italic' }] },
    cite,
    { type: 'hardBreak' },
    { type: 'text', text: 'sito', marks: [{ type: 'underline' }, link('https://x.test/?a=1&b=2')] },
    note,
  ];

  it('writes marks innermost first, links and atoms by index', () => {
    expect(toInlineMarkup(nodes)).toEqual({
      markup: 'A &amp; B <i><b>forte</b></i><x id="0"/><br/><a id="0"><u>sito</u></a><x id="1"/>',
      atoms: [cite, note],
      links: ['https://x.test/?a=1&b=2'],
    });
  });

  it('reads back what a translator returns', () => {
    const sides = { atoms: [cite, note], links: ['https://x.test/'] };
    expect(fromInlineMarkup('<x id="1"/>Uno&nbsp;<b>due <em>tre</em></b> <a id="0">qui</a><x id="1"/><x id="7"/>', sides)).toEqual([
      note,
      { type: 'text', text: 'Uno\u00a0' },
      { type: 'text', text: 'due tre', marks: [{ type: 'bold' }] },
      { type: 'text', text: ' ' },
      { type: 'text', text: 'qui', marks: [link('https://x.test/')] },
      cite,
    ]);
  });

  it('falls back to plain text with every atom appended when malformed', () => {
    expect(fromInlineMarkup('<b>rotto <i>a &lt; b</b>', { atoms: [cite], links: [] })).toEqual([
      { type: 'text', text: 'rotto a < b' },
      cite,
    ]);
    expect(fromInlineMarkup('<x id="0"', { atoms: [cite], links: [] })).toEqual([cite]);
  });

  it('round-trips a paragraph (marks come back outermost first)', () => {
    const { markup, atoms, links } = toInlineMarkup(nodes);
    const reversedMarks = nodes.map((node) => (node.marks ? { ...node, marks: [...node.marks].reverse() } : node));
    expect(fromInlineMarkup(markup, { atoms, links })).toEqual(reversedMarks);
  });
});

describe('splitMarkup', () => {
  it('keeps short markup whole and cuts after punctuation outside elements', () => {
    expect(splitMarkup('Breve.', 420)).toEqual(['Breve.']);
    expect(splitMarkup('Uno due. Tre quattro. Cinque', 12)).toEqual(['Uno due. ', 'Tre quattro. ', 'Cinque']);
    expect(splitMarkup('<i>Uno. Due. Tre.</i> Quattro', 8)).toEqual(['<i>Uno. Due. Tre.</i> Quattro']);
  });

  it('never cuts at the semicolon of an entity', () => {
    expect(splitMarkup('Rossi &amp; Bianchi scrivono; poi altro testo', 20)).toEqual(['Rossi &amp; Bianchi scrivono; ', 'poi altro testo']);
  });

  it('sends a long text without punctuation as one piece', () => {
    const long = 'parola '.repeat(143).slice(0, 1000);
    expect(splitMarkup(long, 420)).toEqual([long]);
  });
});
