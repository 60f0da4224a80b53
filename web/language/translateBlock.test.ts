import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DocNode } from '../document/project';
import { installProxyShell } from './testing/fakeShell';
import { startLoopbackServer, type LoopbackServer } from './testing/loopbackServer';

// MyMemory's interface, answering every text with "EN:" in front of it, or as a case sets.
let server: LoopbackServer;
let answers: Record<string, string> = {};
beforeAll(async () => {
  server = await startLoopbackServer((request) => {
    const text = request.query.get('q') ?? '';
    return { json: { responseStatus: 200, responseData: { translatedText: answers[text] ?? `EN:${text}` } } };
  });
});
afterAll(() => server.close());
beforeEach(() => {
  server.requests.length = 0;
  answers = {};
  installProxyShell();
});

async function freshPage() {
  vi.resetModules();
  const { useTestSettings } = await import('./testing/settings');
  useTestSettings({});
  const engines = await import('./engines');
  engines.TRANSLATION_ENDPOINTS.mymemory = server.url;
  return import('./translateBlock');
}

const auto = { engine: 'auto', reviser: 'off', combine: false };
const sent = () => server.requests.map((request) => request.query.get('q'));
const text = (value: string, marks?: DocNode['marks']): DocNode => (marks ? { type: 'text', text: value, marks } : { type: 'text', text: value });

describe('translateBlock', () => {
  it('sends a paragraph\'s footnote and its inline markup, and keeps the atoms and links', async () => {
    const { translateBlock } = await freshPage();
    const footnote: DocNode = { type: 'footnote', attrs: { id: 'fn00000001', text: 'Vedi <sotto> & oltre' } };
    const cite: DocNode = { type: 'cite', attrs: { id: 'ct00000001', sourceId: 's1' } };
    const block: DocNode = {
      type: 'paragraph',
      attrs: { id: 'p000000001' },
      content: [
        text('Il '), text('sito', [{ type: 'link', attrs: { href: 'https://example.org/a' } }]), text(' è '), text('utile', [{ type: 'bold' }]),
        footnote, text(' oggi'), cite, text('.'),
      ],
    };
    const before = structuredClone(block);
    const result = await translateBlock(block, 'it', 'en', auto);
    expect(sent()).toEqual([
      'Vedi &lt;sotto&gt; &amp; oltre',
      'Il <a id="0">sito</a> è <b>utile</b><x id="0"/> oggi<x id="1"/>.',
    ]);
    expect(result.engine).toBe('MyMemory');
    expect(result.nodes).toEqual([{
      type: 'paragraph',
      attrs: { id: 'p000000001' },
      content: [
        text('EN:Il '), text('sito', [{ type: 'link', attrs: { href: 'https://example.org/a' } }]), text(' è '), text('utile', [{ type: 'bold' }]),
        { ...footnote, attrs: { ...footnote.attrs, text: 'EN:Vedi <sotto> & oltre' } }, text(' oggi'), cite, text('.'),
      ],
    }]);
    expect(block).toEqual(before);
  });

  it('translates a caption as plain text and leaves the rest of the figure alone', async () => {
    const { translateBlock } = await freshPage();
    const figure: DocNode = { type: 'figure', attrs: { id: 'f000000001', src: 'img:1', caption: 'Mappa <1900>', width: 80 } };
    const result = await translateBlock(figure, 'it', 'en', auto);
    expect(sent()).toEqual(['Mappa &lt;1900&gt;']);
    expect(result.nodes).toEqual([{ ...figure, attrs: { ...figure.attrs, caption: 'EN:Mappa <1900>' } }]);
  });

  it.each([
    ['a rule', { type: 'horizontalRule', attrs: { id: 'h000000001' } }],
    ['an empty paragraph', { type: 'paragraph', attrs: { id: 'e000000001' } }],
    ['a paragraph of blanks and an atom', { type: 'paragraph', content: [text('  '), { type: 'anchor', attrs: { id: 'a1' } }] }],
    ['a figure without caption', { type: 'figure', attrs: { src: 'img:1', caption: '' } }],
  ])('sends nothing for %s', async (_, block) => {
    const { translateBlock } = await freshPage();
    expect(await translateBlock(block as DocNode, 'it', 'en', auto)).toEqual({ nodes: [block], engine: '' });
    expect(server.requests).toHaveLength(0);
  });

  it('walks into lists and quotations, one request for the whole block', async () => {
    const { translateBlock } = await freshPage();
    const item = (value: string): DocNode => ({ type: 'listItem', content: [{ type: 'paragraph', content: [text(value)] }] });
    const list: DocNode = { type: 'bulletList', attrs: { id: 'l000000001' }, content: [item('uno'), item('due')] };
    const result = await translateBlock(list, 'it', 'en', auto);
    expect(sent()).toEqual(['uno', 'due']);
    expect(result.nodes[0].content!.map((entry) => entry.content![0].content![0].text)).toEqual(['EN:uno', 'EN:due']);
  });

  it.each([
    ['malformed markup', 'EN:Un <b>testo <x id="0"/', 'EN:Un testo '],
    ['elements the schema lacks', 'EN:Un <img src="x"/><table>testo</table><x id="0"/>', 'EN:Un testo'],
  ])('reads an answer with %s as text, keeping the atom and adding no node of its own', async (_, answer, expected) => {
    const { translateBlock } = await freshPage();
    const cite: DocNode = { type: 'cite', attrs: { id: 'ct00000001', sourceId: 's1' } };
    answers['Un testo<x id="0"/>'] = answer;
    const { nodes } = await translateBlock({ type: 'paragraph', content: [text('Un testo'), cite] }, 'it', 'en', auto);
    expect(nodes[0].content).toEqual([text(expected), cite]);
  });
});

describe('translateText', () => {
  it('keeps the paragraphs of a dedication and its inner line break', async () => {
    const { translateText } = await freshPage();
    const result = await translateText('A mia nonna,\nche mi ha insegnato a leggere.\n  \nA mio padre & a te.', 'it', 'en', auto);
    expect(sent()).toEqual(['A mia nonna,<br/>che mi ha insegnato a leggere.', 'A mio padre &amp; a te.']);
    expect(result).toEqual({ text: 'EN:A mia nonna,\nche mi ha insegnato a leggere.\n\nEN:A mio padre & a te.', engine: 'MyMemory' });
  });

  it('gives a blank text back empty without asking anyone', async () => {
    const { translateText } = await freshPage();
    expect(await translateText(' \n ', 'it', 'en', auto)).toEqual({ text: '', engine: '' });
    expect(server.requests).toHaveLength(0);
  });
});
