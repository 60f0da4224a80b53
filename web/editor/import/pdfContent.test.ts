import { describe, expect, it } from 'vitest';
import { linesToContent } from './pdfContent';
import { linesFromItems, type PageText, type PdfLine, type PlacedItem } from './pdfLines';

const HEIGHT = 800;

function line(text: string, y: number, extra: Partial<PdfLine> = {}): PdfLine {
  return { text, y, x: 72, size: 10, page: 1, endsHyphen: /\p{L}-$/u.test(text), ...extra };
}

function page(page: number, lines: PdfLine[]): PageText {
  return { page, height: HEIGHT, lines: lines.map((l) => ({ ...l, page })) };
}

const texts = (pages: PageText[]) => linesToContent(pages).content.map((node) => node.content?.[0].text);

/** A page with a running title, two body lines and a page number at the bottom. */
function bodyPage(n: number): PageText {
  return page(n, [
    line(`Il paesaggio agrario — capitolo ${n}`, 40, { size: 9 }),
    line(`Testo della pagina ${n} che continua`, 200),
    line('lungo la pagina e prosegue ancora per un buon tratto', 214),
    line('sulla riga seguente.', 228),
    line(String(n), 780),
  ]);
}

describe('running titles and page numbers', () => {
  it('drops them from ten pages but keeps the titles of two', () => {
    const ten = Array.from({ length: 10 }, (_, i) => bodyPage(i + 1));
    expect(texts(ten)).toEqual(ten.map((_, i) => `Testo della pagina ${i + 1} che continua lungo la pagina e prosegue ancora per un buon tratto sulla riga seguente.`));

    const two = texts([bodyPage(1), bodyPage(2)]);
    expect(two).toContain('Il paesaggio agrario — capitolo 1');
    expect(two).not.toContain('1');
  });

  it.each([['xii'], ['- 12 -'], ['3 / 10'], ['IV']])('treats %s at the page edge as a page number', (number) => {
    expect(texts([page(1, [line('Corpo del testo.', 300), line(number, 760)])])).toEqual(['Corpo del testo.']);
  });

  it('keeps a number in the middle of the page', () => {
    expect(texts([page(1, [line('2025', 400)])])).toEqual(['2025']);
  });
});

describe('blocks', () => {
  it('joins a hyphenated word but keeps a compound', () => {
    const pages = [
      page(1, [
        line('Raccogliere infor-', 100),
        line('mazione dal Nord-', 114),
        line('Est della regione.', 128),
      ]),
    ];
    expect(texts(pages)).toEqual(['Raccogliere informazione dal Nord- Est della regione.']);
  });

  it('starts paragraphs at gaps, indents and short closing lines', () => {
    const long = 'una riga lunga che riempie tutta la giustezza della pagina';
    const pages = [
      page(1, [
        line(`Primo paragrafo, ${long}`, 100),
        line('e termina qui.', 114),
        line(`Rientrato, ${long}`, 128, { x: 100 }),
        line(`${long} fino alla fine.`, 142),
        line(`Dopo uno spazio bianco ${long}`, 190),
      ]),
    ];
    expect(texts(pages)).toHaveLength(3);
  });

  it('continues a sentence across pages and starts a new one after a full stop', () => {
    const across = (end: string, start: string) =>
      texts([page(1, [line(`Una frase che arriva in fondo alla pagina e ${end}`, 700)]), page(2, [line(start, 100)])]);
    expect(across('non finisce qui', 'ma continua.')).toHaveLength(1);
    expect(across('finisce qui.', 'Nuovo paragrafo.')).toHaveLength(2);
    expect(across('finisce qui.', 'continua in minuscolo.')).toHaveLength(1);
  });

  it('turns larger short lines into headings of two levels', () => {
    const body = Array.from({ length: 5 }, (_, i) => line(`Riga di testo numero ${i} del corpo`, 300 + i * 14));
    const { content } = linesToContent([
      page(1, [line('Capitolo primo', 100, { size: 16 }), line('Sezione', 150, { size: 12 }), ...body]),
    ]);
    expect(content.slice(0, 2).map((n) => [n.type, n.attrs?.level])).toEqual([
      ['heading', 2],
      ['heading', 3],
    ]);
  });

  it('counts the characters of the kept lines', () => {
    expect(linesToContent([page(1, [line('abc', 300), line('7', 790)])]).chars).toBe(3);
  });
});

describe('page lines', () => {
  const item = (text: string, x: number, y = 100, width = text.length * 5): PlacedItem => ({ text, x, y, width, size: 10 });

  it('groups items by baseline and spaces words apart', () => {
    const lines = linesFromItems([item('mondo', 60, 100.6), item('Ciao', 20), item('seconda', 20, 120)], 1);
    expect(lines.map((l) => [l.text, l.y])).toEqual([
      ['Ciao mondo', 100],
      ['seconda', 120],
    ]);
  });

  it('reads a letter-spaced line as words', () => {
    const letters = 'TITOLO DELLA TESI'.split('').map((ch, i) => item(ch, i * 9, 100, 5));
    expect(linesFromItems(letters, 1)[0].text).toBe('TITOLO DELLA TESI');
  });
});
