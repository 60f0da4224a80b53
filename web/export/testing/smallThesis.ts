// One small thesis that holds every node kind the writers map, and the text that writers tend to
// get wrong: markup characters, a URL with a parenthesis, raw HTML, controls and bidi marks.
import type { DocMark, DocNode, Project } from '../../document/project';
import { createProject } from '../../document/newProject';
import { emptySource } from '../sources';

const text = (value: string, ...marks: DocMark[]): DocNode => (marks.length ? { type: 'text', text: value, marks } : { type: 'text', text: value });
const link = (href: string): DocMark => ({ type: 'link', attrs: { href } });
const para = (...content: DocNode[]): DocNode => ({ type: 'paragraph', content });
const doc = (...content: DocNode[]): DocNode => ({ type: 'doc', content });

export const WIKI_URL = 'https://it.wikipedia.org/wiki/Lingua_(linguistica)';
export const SPACED_URL = 'https://example.org/a<b>c';
const PIXEL = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNgYGD4DwABBAEAwS2OUAAAAABJRU5ErkJggg==';

export function smallThesis(patch: Partial<Project['meta']> = {}): Project {
  const base = createProject({
    title: 'La lingua & la rete', subtitle: 'Uno studio', author: 'Anna "Nina" Bianchi', university: 'Università di Pisa',
    academicYear: '2024/25', dedication: 'A chi legge,\ncon *affetto*.', acknowledgements: 'Grazie a tutti.\n\n# Anche a voi.',
    acknowledgementsPosition: 'start', ...patch,
  });
  return {
    ...base,
    sources: [{ ...emptySource(), id: 's1', type: 'book', title: 'Storia della lingua', year: '2020', publisher: 'Laterza', place: 'Roma', authors: [{ family: 'Rossi', given: 'Mario' }] }],
    images: [],
    attachments: [{ id: 'a1', addedAt: 0, name: 'modulo.pdf', pages: 3, sha256: '0123456789abcdef0123', pageImages: [null, null, null], pdf: '' }],
    chapters: [
      { id: 'intro', title: 'Introduzione', numbered: false, content: doc(para(text('Una premessa breve.'))) },
      {
        id: 'c1', title: 'Metodo', numbered: true, content: doc(
          { type: 'heading', attrs: { id: 'h1', level: 2 }, content: [text('Fonti'), { type: 'hardBreak' }, text('e dati')] },
          para(
            text('Vedi '), text('la voce', { type: 'bold' }, link(WIKI_URL)), text(', un asterisco * e '), text('sottolineato', { type: 'underline' }),
            text(' con '), text('corsivo', { type: 'italic' }), text(' e '), text('barrato', { type: 'strike' }), text('.'),
            { type: 'footnote', attrs: { id: 'fn1', text: 'Nota con * e [parentesi].' } },
            { type: 'cite', attrs: { id: 'k1', sourceId: 's1', locator: '23' } },
          ),
          para(text('#hashtag non è un titolo; <img src=x onerror=alert(1)> <script>alert(2)</script> & "virgolette" \u0007 \u202eRTL\u202c.')),
          para(text('1. non è un elenco'), { type: 'hardBreak' }, text('- neanche questo')),
          para(text('Un indirizzo strano'), text(' qui', link(SPACED_URL)), text('.')),
          { type: 'heading', attrs: { id: 'h2', level: 3 }, content: [text('Dettagli')] },
          { type: 'bulletList', content: [
            { type: 'listItem', content: [para(text('primo')), { type: 'bulletList', content: [{ type: 'listItem', content: [para(text('interno'))] }] }] },
            { type: 'listItem', content: [para(text('secondo'))] },
          ] },
          { type: 'orderedList', attrs: { start: 3 }, content: [
            { type: 'listItem', content: [para(text('terzo'))] },
            { type: 'listItem', content: [para(text('quarto'))] },
          ] },
          { type: 'blockquote', content: [para(text('Una citazione')), para(text('in due paragrafi'))] },
          { type: 'horizontalRule' },
          para({ type: 'anchor', attrs: { id: 'm1', label: 'Segno' } }, text('Come detto in '), { type: 'xref', attrs: { target: 'h1' } },
            text(' e in '), { type: 'xref', attrs: { target: 'sparito' } }, text('.')),
          { type: 'figure', attrs: { id: 'fig1', src: PIXEL, caption: 'Un punto *solo*', width: 50 } },
          { type: 'figure', attrs: { id: 'fig2', src: 'https://example.org/mappa.png', caption: 'La mappa', width: 80 } },
          { type: 'pdfPage', attrs: { attachmentId: 'a1', page: 2 } },
          { type: 'youtube', attrs: { src: 'https://www.youtube.com/watch?v=dQw4w9WgXcQ' } },
        ),
      },
    ],
  };
}
