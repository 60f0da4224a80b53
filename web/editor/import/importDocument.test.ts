// @vitest-environment jsdom
import JSZip from 'jszip';
import { describe, expect, it, vi } from 'vitest';
import type { DocNode } from '../../document/project';
import { walkNodes } from '../../document/text';
import { htmlToChapters } from './chapters';
import { adoptFigureImages, type ImageAdder } from './figureImages';
import { importDocument } from './importDocument';
import { cleanChapterTitle, isUnnumberedTitle } from './titles';
import { fixture, zipBomb, type BombShape } from './test-support';
import { TOO_LARGE_INFLATED_MESSAGE } from './docx';
import { readZipDirectory } from './zipDirectory';

const encode = (text: string) => new TextEncoder().encode(text);

function nodesOf(doc: DocNode, type: string): DocNode[] {
  const found: DocNode[] = [];
  walkNodes(doc, (node) => node.type === type && found.push(node));
  return found;
}

const textOf = (node: DocNode): string => node.text ?? (node.content ?? []).map(textOf).join('');
const outline = (chapters: { title: string; numbered: boolean }[]) => chapters.map((c) => [c.title, c.numbered]);

describe('chapter titles', () => {
  it.each([
    ['Capitolo 2 – Metodo', 'Metodo'],
    ['2. Metodo', 'Metodo'],
    ['CHAPTER IV: Results', 'Results'],
    ['Cap. 3 - Fonti', 'Fonti'],
    ['III) Fonti', 'Fonti'],
    ['Capitolo di prova', 'Capitolo di prova'],
    ['2025 in cifre', '2025 in cifre'],
  ])('%s gives %s', (title, clean) => {
    expect(cleanChapterTitle(title)).toBe(clean);
  });

  it.each([
    ['Introduzione', true],
    ['CONCLUSIONI E PROSPETTIVE', true],
    ['Appendice A. Interviste', true],
    ['Introduzioni storiche', false],
    ['Stato dell’arte', false],
  ])('%s unnumbered: %s', (title, unnumbered) => {
    expect(isUnnumberedTitle(title)).toBe(unnumbered);
  });
});

describe('Word documents', () => {
  it('splits the thesis at its chapter headings with title, notes and sections', async () => {
    const { title, chapters } = await importDocument('tesi.docx', fixture('tesi.docx'));
    expect(title).toBe('Il paesaggio agrario del Veneto orientale');
    expect(outline(chapters)).toEqual([
      ['Premessa', false],
      ['Introduzione', false],
      ['Stato dell\'arte', true],
      ['Metodo', true],
      ['Conclusioni', false],
      ['Appendice A. Traccia delle interviste', false],
    ]);
    const notes = chapters.flatMap((c) => nodesOf(c.content, 'footnote').map((n) => n.attrs?.text));
    expect(notes).toEqual([
      'Le ricerche sono state svolte tra il 2023 e il 2024.',
      'Si veda la bibliografia finale.',
      'Archivio di Stato di Venezia, Catasto austriaco.',
      'Le interviste sono trascritte in appendice.',
    ]);
    const all = chapters.map((c) => textOf(c.content)).join(' ');
    expect(all).not.toMatch(/Capitolo 3|↑|\[\d\]/);
    expect(nodesOf(chapters[2].content, 'heading').map(textOf)).toEqual(['Le fonti catastali', 'Gli studi recenti']);
    // Outside a page that can decode images the pictures stay inline in their figures.
    const figures = chapters.flatMap((c) => nodesOf(c.content, 'figure'));
    expect(figures.map((f) => f.attrs?.caption)).toEqual(['Mappa dei poderi', 'Filari lungo il canale']);
    expect(figures.every((f) => String(f.attrs?.src).startsWith('data:image/png;base64,'))).toBe(true);
  });

  it('prefers the title of the core properties', async () => {
    const zip = await JSZip.loadAsync(fixture('tesi.docx'));
    const core = (await zip.file('docProps/core.xml')!.async('string')).replace(
      '<dc:title></dc:title>',
      '<dc:title>Campagne venete</dc:title>',
    );
    zip.file('docProps/core.xml', core);
    const bytes = await zip.generateAsync({ type: 'uint8array' });
    const { title, chapters } = await importDocument('tesi.docx', bytes);
    expect(title).toBe('Campagne venete');
    expect(chapters[0].title).toBe('Premessa');
  });

  it('fails on a file that is not a Word document', async () => {
    await expect(importDocument('rotto.docx', encode('not a zip'))).rejects.toThrow();
  });
});

// The fixture with its last directory entry claiming other sizes: nothing is inflated
// before the claim is read, so the claim is all a test needs.
function claiming(bytes: Uint8Array, compressed: number, uncompressed: number): Uint8Array {
  const copy = bytes.slice();
  const view = new DataView(copy.buffer);
  let entry = copy.length - 4;
  while (view.getUint32(entry, true) !== 0x02014b50) entry--;
  view.setUint32(entry + 20, compressed, true);
  view.setUint32(entry + 24, uncompressed, true);
  return copy;
}

describe('documents that inflate past the bounds', () => {
  it('reads the weight the directory announces', async () => {
    const zip = await JSZip.loadAsync(fixture('tesi.docx'));
    let inflated = 0;
    for (const entry of Object.values(zip.files)) inflated += (await entry.async('uint8array')).length;
    const directory = readZipDirectory(fixture('tesi.docx'));
    expect(directory?.readable && directory.entries.reduce((sum, entry) => sum + entry.uncompressed, 0)).toBe(inflated);
    expect(readZipDirectory(encode('not a zip'))).toBeNull();
  });

  // 1.26 GB of zeros in about 1.3 MB, described five ways: each is refused with the same
  // message while the process grows by far less than the bomb would take.
  it.each<BombShape>(['honest', 'understated', 'no entries counted', 'zip64', 'zip64 markers alone'])(
    'refuses a bomb whose directory is %s, holding little memory',
    async (shape) => {
      const bomb = zipBomb(shape, 1260);
      let peak = process.memoryUsage().rss;
      const baseline = peak;
      const sampler = setInterval(() => (peak = Math.max(peak, process.memoryUsage().rss)), 2);
      try {
        await expect(importDocument('bomba.docx', bomb)).rejects.toThrow(TOO_LARGE_INFLATED_MESSAGE);
      } finally {
        clearInterval(sampler);
      }
      peak = Math.max(peak, process.memoryUsage().rss);
      expect(peak - baseline).toBeLessThan(100 * 2 ** 20);
    },
  );

  it.each([
    ['1.5 GB once inflated', 3_600_000, 1_500_000_000],
    ['a growth of 1000:1', 50_000, 50_000_000],
  ])('refuses a document claiming %s before inflating it', async (_, compressed, uncompressed) => {
    await expect(importDocument('bomba.docx', claiming(fixture('tesi.docx'), compressed, uncompressed))).rejects.toThrow(
      TOO_LARGE_INFLATED_MESSAGE,
    );
  });
});

describe('HTML and Markdown', () => {
  it('reads an HTML page without running or loading anything from it', async () => {
    (window as { __imported?: string }).__imported = undefined;
    const fetch = vi.spyOn(window, 'fetch').mockRejectedValue(new TypeError('offline'));
    const { title, chapters } = await importDocument('pagina.html', fixture('pagina.html'));
    // Its one picture on the web is asked for once, through the page's own road, and stays an address.
    expect(fetch.mock.calls.map(([url]) => url)).toEqual(['https://example.org/traccia.png']);
    fetch.mockRestore();
    expect(chapters.flatMap((c) => nodesOf(c.content, 'figure')).map((f) => [f.attrs?.src, f.attrs?.imageId])).toEqual([
      ['https://example.org/traccia.png', null],
    ]);
    expect((window as { __imported?: string }).__imported).toBeUndefined();
    expect(title).toBe('Diario di campo');
    expect(outline(chapters)).toEqual([
      ['Premessa', false],
      ['Primo sopralluogo', true],
      ['Secondo sopralluogo', true],
    ]);
    expect(nodesOf(chapters[1].content, 'heading').map(textOf)).toEqual(['Mattina']);
    expect(nodesOf(chapters[2].content, 'heading').map((h) => [textOf(h), h.attrs?.level])).toEqual([['Pomeriggio', 3]]);
    const links = chapters.flatMap((c) => nodesOf(c.content, 'text')).flatMap((t) => t.marks ?? []).map((m) => m.attrs?.href);
    expect(links).toEqual(['mailto:relatore@example.org', 'https://example.org/mappa']);
    const text = chapters.map((c) => textOf(c.content)).join(' ');
    expect(text).toContain('un collegamento che esegue codice');
    expect(text).not.toMatch(/__imported|Capitolo II/);
  });

  it('converts Markdown and drops its script and unsafe link', async () => {
    (window as { __imported?: string }).__imported = undefined;
    const { title, chapters } = await importDocument('appunti.md', fixture('appunti.md'));
    expect((window as { __imported?: string }).__imported).toBeUndefined();
    expect(title).toBe('appunti');
    expect(outline(chapters)).toEqual([
      ['Le origini', true],
      ['Conclusioni', false],
    ]);
    expect(nodesOf(chapters[0].content, 'bulletList')).toHaveLength(1);
    const links = nodesOf(chapters[0].content, 'text').flatMap((t) => t.marks ?? []).filter((m) => m.type === 'link');
    expect(links.map((m) => m.attrs?.href)).toEqual(['https://example.org/catasto']);
    expect(textOf(chapters[0].content)).not.toContain('__imported');
  });

  it('names the only chapter of a file without level-1 headings after the file', async () => {
    const { title, chapters } = await importDocument('Note sparse.markdown', encode('## Uno\n\nTesto.\n'));
    expect([title, outline(chapters)]).toEqual(['Note sparse', [['Note sparse', true]]]);
  });

  it('gives an empty document one empty chapter', async () => {
    const { chapters } = await htmlToChapters('', 'Vuoto');
    expect(outline(chapters)).toEqual([['Vuoto', true]]);
    expect(chapters[0].content).toMatchObject({ type: 'doc', content: [{ type: 'paragraph' }] });
  });

  it('gives every block an id of its own and keeps the file\'s cross-references pointing at their blocks', async () => {
    const html =
      '<h1>Uno</h1><h2 data-id="shared">Metodo</h2><p data-id="shared">Vedi <a data-xref data-target="shared">sopra</a>.</p>' +
      '<h1>Due</h1><p data-id="shared">Copia</p>';
    const { chapters } = await importDocument('export.html', encode(html));
    const ids = chapters.flatMap((chapter) => [...nodesOf(chapter.content, 'heading'), ...nodesOf(chapter.content, 'paragraph')]);
    const idSet = new Set(ids.map((node) => node.attrs?.id));
    expect(idSet.size).toBe(ids.length);
    expect(idSet.has('shared')).toBe(false);
    const [heading] = nodesOf(chapters[0].content, 'heading');
    expect(nodesOf(chapters[0].content, 'xref')[0].attrs?.target).toBe(heading.attrs?.id);
  });

  it('titles an empty chapter heading "Capitolo"', async () => {
    const { chapters } = await htmlToChapters('<h1>Capitolo 4</h1><p>x</p>', 'f');
    expect(chapters[0].title).toBe('Capitolo');
  });
});

describe('plain text', () => {
  it('makes a paragraph of each block and hard breaks of single line breaks', async () => {
    const { chapters } = await importDocument('bozza.txt', encode('Prima riga\r\nseconda <riga> & c.\n  \n\n\nAltro blocco'));
    const paragraphs = chapters[0].content.content!;
    expect(paragraphs.map((p) => p.content!.map((n) => n.text ?? n.type))).toEqual([
      ['Prima riga', 'hardBreak', 'seconda <riga> & c.'],
      ['Altro blocco'],
    ]);
    expect(chapters[0].title).toBe('bozza');
  });
});

describe('figure images', () => {
  const figure = (src: string, caption = '') => ({ type: 'figure', attrs: { src, caption, imageId: null } });
  const doc = (...content: DocNode[]): DocNode => ({ type: 'doc', content });

  it('moves inline pictures into the image manager once each', async () => {
    const added: [string, string, number][] = [];
    const adder: ImageAdder = async (name, bytes, mime) => {
      added.push([name, mime, bytes.length]);
      return { id: `img${added.length}` } as Awaited<ReturnType<ImageAdder>>;
    };
    const png = 'data:image/png;base64,iVBORw0KGgo=';
    const result = await adoptFigureImages(doc(figure(png, 'Mappa'), figure(png), figure('data:,abc')), adder);
    expect(added).toEqual([
      ['Mappa', 'image/png', 8],
      ['Immagine importata', 'image/png', 3],
    ]);
    expect(result.content!.map((f) => [f.attrs?.imageId, f.attrs?.src])).toEqual([
      ['img1', null],
      ['img1', null],
      ['img2', null],
    ]);
  });

  it('downloads each picture on the web once and keeps its address as the source', async () => {
    const added: [string, string, string | undefined][] = [];
    const adder: ImageAdder = async (name, _bytes, mime, sourceUrl) => {
      added.push([name, mime, sourceUrl]);
      return { id: `img${added.length}` } as Awaited<ReturnType<ImageAdder>>;
    };
    const fetched: string[] = [];
    const answers: Record<string, { contentType: string } | Error> = {
      'https://example.org/porto.png': { contentType: 'image/png; charset=binary' },
      'https://example.org/pagina': { contentType: 'text/html' },
      'https://example.org/perso.png': new Error('HTTP 404'),
    };
    const fetcher = async (url: string) => {
      fetched.push(url);
      const answer = answers[url];
      if (answer instanceof Error) throw answer;
      return { contentType: answer.contentType, bytes: new Uint8Array([1, 2, 3]) };
    };
    const remote = Object.keys(answers);
    const result = await adoptFigureImages(
      doc(figure(remote[0], 'Il porto'), figure(remote[1]), figure(remote[2]), figure(remote[0])),
      adder,
      fetcher,
    );
    expect(fetched).toEqual(remote);
    expect(added).toEqual([['Il porto', 'image/png', remote[0]]]);
    // What could not be had keeps its address, shown as a placeholder.
    expect(result.content!.map((f) => [f.attrs?.imageId, f.attrs?.src])).toEqual([
      ['img1', null],
      [null, remote[1]],
      [null, remote[2]],
      ['img1', null],
    ]);
  });

  it('leaves a picture the manager refuses as it came', async () => {
    const src = 'data:image/png;base64,AAAA';
    const result = await adoptFigureImages(doc(figure(src)), () => Promise.reject(new Error('no')));
    expect(result.content![0].attrs).toMatchObject({ src, imageId: null });
  });
});
