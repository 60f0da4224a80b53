// A small thesis holding every node kind the office and e-book writers map, with text that
// looks like markup and characters XML forbids, for the writers' tests and benches.
import type { Chapter, DocMark, DocNode, Project, ProjectMeta, Source } from '../../document/project';
import { createProject } from '../../document/newProject';
import { emptySource } from '../sources';

/** A 40 × 30 PNG, a 30 × 30 JPEG and a 10 × 10 PNG. */
export const PNG_40X30 = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAACgAAAAeAQMAAABkE86eAAAAA1BMVEXMMzN0dFbYAAAADElEQVQI12NgGHoAAAC0AAFecZC/AAAAAElFTkSuQmCC';
export const JPEG_30X30 = 'data:image/jpeg;base64,/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAoHBwgHBgoICAgLCgoLDhgQDg0NDh0VFhEYIx8lJCIfIiEmKzcvJik0KSEiMEExNDk7Pj4+JS5ESUM8SDc9Pjv/2wBDAQoLCw4NDhwQEBw7KCIoOzs7Ozs7Ozs7Ozs7Ozs7Ozs7Ozs7Ozs7Ozs7Ozs7Ozs7Ozs7Ozs7Ozs7Ozs7Ozs7Ozv/wAARCAAeAB4DASIAAhEBAxEB/8QAFQABAQAAAAAAAAAAAAAAAAAAAAX/xAAUEAEAAAAAAAAAAAAAAAAAAAAA/8QAFgEBAQEAAAAAAAAAAAAAAAAAAAUG/8QAFBEBAAAAAAAAAAAAAAAAAAAAAP/aAAwDAQACEQMRAD8AjgNgiAAAAAAP/9k=';
export const PNG_10X10 = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAoAAAAKAQMAAAC3/F3+AAAAA1BMVEUzmTOeBDZWAAAAC0lEQVQI12NgwAcAAB4AAW6FRzIAAAAASUVORK5CYII=';

/** An SVG chart in a data URL; two colours give two pictures of one length and one long prefix. */
export function svgChart(fill = '#cc3333'): string {
  const svg = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 100"><rect width="200" height="100" fill="#ffffff"/>' +
    `<rect x="20" y="20" width="60" height="80" fill="${fill}"/></svg>`;
  return `data:image/svg+xml;base64,${btoa(svg)}`;
}

export const text = (value: string, ...marks: DocMark[]): DocNode => (marks.length ? { type: 'text', text: value, marks } : { type: 'text', text: value });
export const para = (...content: DocNode[]): DocNode => ({ type: 'paragraph', content });
export const doc = (...content: DocNode[]): DocNode => ({ type: 'doc', content });
export const figure = (id: string, src: string, caption: string, width = 100): DocNode =>
  ({ type: 'figure', attrs: { id, imageId: null, src, caption, width } });
export const video = (src: string): DocNode => ({ type: 'youtube', attrs: { src } });
const item = (...content: DocNode[]): DocNode => ({ type: 'listItem', content });
const bold: DocMark = { type: 'bold' };
const italic: DocMark = { type: 'italic' };
const link = (href: string): DocMark => ({ type: 'link', attrs: { href } });

/** Text that must come out as text in every format. */
export const HOSTILE = '<script>alert("x")</script> & ]]> &amp; \'q\'';

const SOURCE: Source = {
  ...emptySource(), id: 's1', type: 'book', title: 'Storia della lingua', year: '2020', publisher: 'Laterza', place: 'Roma',
  authors: [{ family: 'Rossi', given: 'Mario' }],
};

const chapters = (): Chapter[] => [
  {
    id: 'c1', title: 'Metodo', numbered: true, content: doc(
      { type: 'heading', attrs: { id: 'h1', level: 2 }, content: [text('Fonti')] },
      para(
        text('Testo '), text('forte', bold), text(' e '), text('inclinato', italic), text(' con '),
        text('un sito', link('https://example.org/a')), text(', tre   spazi,\tuna tabulazione,\u000Bun tabulatore verticale.'),
        { type: 'footnote', attrs: { id: 'f1', text: 'Una nota.' } },
        { type: 'cite', attrs: { id: 'k1', sourceId: 's1', locator: '23' } },
      ),
      para(text(HOSTILE)),
      figure('fig1', PNG_40X30, 'Un quadrato rosso', 40),
      figure('fig2', svgChart(), 'Un grafico'),
      { type: 'pdfPage', attrs: { attachmentId: 'a1', page: 1 } },
      {
        type: 'bulletList', content: [
          item(para(text('primo punto'))),
          item(para(text('secondo punto')), { type: 'orderedList', content: [item(para(text('sotto uno'))), item(para(text('sotto due')))] }),
        ],
      },
      { type: 'blockquote', content: [para(text('Una citazione lunga.')), para(text('Su due capoversi.'))] },
      { type: 'horizontalRule' },
      { type: 'heading', attrs: { id: 'h2', level: 3 }, content: [text('Dettagli')] },
      para(text('Come in '), { type: 'xref', attrs: { target: 'h1' } }, text(' e in '), { type: 'xref', attrs: { target: 'sparito' } }, text('.')),
      video('https://www.youtube.com/watch?v=dQw4w9WgXcQ'),
    ),
  },
  { id: 'c2', title: 'Appunti', numbered: false, content: doc(para(text('Un capitolo senza numero.'))) },
  { id: 'c3', title: 'Vuoto', numbered: true, content: doc() },
];

/** The thesis the office writers are checked on; `meta` changes its front matter or language. */
export function officeThesis(meta: Partial<ProjectMeta> = {}): Project {
  const base = createProject({
    title: `La lingua ${HOSTILE}`, author: 'Anna Bianchi', university: 'Università di Bologna', department: 'Dipartimento di Filologia',
    degree: 'Lettere', supervisor: 'Prof. Mario Verdi', studentId: '123456', academicYear: '2024/25',
    dedication: 'A chi legge.\n\nE a chi scrive.', acknowledgements: 'Grazie a tutti.', ...meta,
  });
  return {
    ...base,
    sources: [SOURCE],
    attachments: [{ id: 'a1', addedAt: 0, name: 'Allegato.pdf', pages: 1, sha256: '', pageImages: [{ src: PNG_10X10, w: 10, h: 10 }], pdf: '' }],
    chapters: chapters(),
  };
}

// An SVG that would run scripts, handle events and fetch from outside if it were opened as a page.
const SCRIPTED_SVG = '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 120 90" onload="alert(1)">' +
  '<script>alert(2)</script><image href="https://example.org/spia.png" width="10" height="10"/>' +
  '<a xlink:href="javascript:alert(3)"><rect width="120" height="90" fill="#33aa66" onclick="alert(4)"/></a></svg>';

// PNG_10X10 without its image data chunk: the header and every remaining chunk stay sound.
function pngWithoutImageData(): string {
  const png = atob(PNG_10X10.slice(PNG_10X10.indexOf(',') + 1));
  const at = png.indexOf('IDAT') - 4;
  const length = new DataView(Uint8Array.from(png.slice(at, at + 4), (c) => c.charCodeAt(0)).buffer).getUint32(0);
  return `data:image/png;base64,${btoa(png.slice(0, at) + png.slice(at + 12 + length))}`;
}

/** Pictures a thesis file may carry that no package may: scripted, empty, mislabelled or undecodable. */
export const HOSTILE_PICTURES: Readonly<Record<string, string>> = {
  'Grafico con script': `data:image/svg+xml;base64,${btoa(SCRIPTED_SVG)}`,
  'Immagine vuota': 'data:image/png;base64,',
  'Non è un PNG': `data:image/png;base64,${btoa('testo, non immagine')}`,
  'Falso JPEG': `data:image/jpeg;base64,${btoa('GIF89a e poi niente')}`,
  'Indirizzo guasto': 'data:image/png;base64,@@@@',
  // Sound headers over damaged bytes: a PNG with nothing to draw, a GIF cut before its trailer.
  'PNG senza immagine': pngWithoutImageData(),
  'GIF senza chiusura': 'data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEA',
  'Foto vera': JPEG_30X30,
};

/** Addresses of links in the text, and whether a package keeps them. */
export const HOSTILE_LINKS: readonly (readonly [href: string, kept: boolean])[] = [
  ['https://example.org/fonte', true],
  ['mailto:relatore@example.org', true],
  ['data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==', false],
  ['javascript:alert(5)', false],
  ['tel:+390511234567', false],
];

/** A thesis with the hostile pictures as figures and a link of each kind. */
export function hostileThesis(): Project {
  const figures = Object.entries(HOSTILE_PICTURES).map(([caption, src], index) => figure(`h${index}`, src, caption));
  const links = HOSTILE_LINKS.map(([href], index) => para(text(`collegamento ${index}`, link(href))));
  return { ...officeThesis(), chapters: [{ id: 'c1', title: 'Ostile', numbered: true, content: doc(...figures, ...links) }] };
}
