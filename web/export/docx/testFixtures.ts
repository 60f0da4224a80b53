// Two small theses for the writer's tests, built in code: A on A4 with every kind of content,
// B on Letter with mirrored pages, running heads and dark paper. Only tests import this.
import type { Attachment, Chapter, DocNode, ImageAsset, Project, ProjectMeta, PageLayout, Source } from '../../document/project';
import { createProject } from '../../document/newProject';
import { emptySource } from '../sources';
import { rgbPng } from '../testing/png';
import type { PreparedDocx, PreparedImage } from './blocks';

/** A real PNG of one colour, width × height pixels. */
export function solidPng(width: number, height: number, rgb: [number, number, number]): Uint8Array {
  return rgbPng(width, height, () => rgb);
}

const text = (value: string, ...marks: { type: string; attrs?: Record<string, unknown> }[]): DocNode =>
  ({ type: 'text', text: value, ...(marks.length ? { marks } : {}) });
const link = (href: string) => ({ type: 'link', attrs: { href } });
const para = (...content: DocNode[]): DocNode => ({ type: 'paragraph', content });
const item = (...content: DocNode[]): DocNode => ({ type: 'listItem', content });
const doc = (...content: DocNode[]): DocNode => ({ type: 'doc', content });

export const FIGURE_SRC = 'data:image/png;base64,ZmlndXJl';
export const PAGE_SRC = 'data:image/png;base64,cGFnZQ==';
export const QR_URL = 'https://example.org/fonti';
export const VIDEO_URL = 'https://www.youtube.com/watch?v=dQw4w9WgXcQ';
// Two ids the plain naming rule maps to one bookmark, and a source id past the 40-character cut.
export const CLASHING_IDS = ['fig-one_a', 'fig_one-a'];
const LONG_SOURCE = 'doi_10_1000_a_very_long_source_identifier_one';
const LONG_SOURCE_TWIN = 'doi_10_1000_a_very_long_source_identifier_two';

const SOURCES: Source[] = [
  { ...emptySource(), id: LONG_SOURCE, type: 'book', title: 'Storia della lingua', year: '2020', publisher: 'Laterza', place: 'Roma', authors: [{ family: 'Rossi', given: 'Mario' }] },
  { ...emptySource(), id: LONG_SOURCE_TWIN, type: 'book', title: 'Lingua e società', year: '2018', publisher: 'Il Mulino', place: 'Bologna', authors: [{ family: 'Verdi', given: 'Lucia' }] },
];

const IMAGE: ImageAsset = {
  id: 'img1', addedAt: 0, name: 'Duomo', src: FIGURE_SRC, width: 1600, height: 900, license: 'cc-by-4.0',
  author: 'Paola Neri', sourceUrl: 'https://commons.wikimedia.org/wiki/File:Duomo.png', licenseUrl: '', licenseVerified: true,
};

const ATTACHMENT: Attachment = {
  id: 'att1', addedAt: 0, name: 'Questionario.pdf', pages: 2, sha256: 'ab'.repeat(32), pdf: '',
  pageImages: [{ src: PAGE_SRC, w: 1240, h: 1754 }, { src: PAGE_SRC, w: 1240, h: 1754 }],
};

function chaptersA(): Chapter[] {
  return [
    {
      id: 'c-intro', title: 'Introduzione', numbered: false,
      content: doc(para(text('Una tesi sulla lingua'), text('\u000Bdopo il tabulatore verticale.'))),
    },
    {
      id: 'c-metodo', title: 'Metodo', numbered: true,
      content: doc(
        { type: 'heading', attrs: { id: 'h-fonti', level: 2 }, content: [text('Fonti')] },
        para(
          text('Si veda '), text('il sito', { type: 'bold' }, link(QR_URL)), text(' ufficiale', link(QR_URL)),
          { type: 'footnote', attrs: { id: 'n1', text: 'Prima nota.' } }, text(' e '), text('un altro', link('javascript:alert(1)')),
          text(', come in '), text('una pagina con spazi', link('https://example.org/a b')), text('.'),
          { type: 'cite', attrs: { id: 'k1', sourceId: LONG_SOURCE, locator: '23' } },
        ),
        { type: 'heading', attrs: { id: 'h-dati', level: 3 }, content: [text('Dati'), { type: 'anchor', attrs: { id: 'a-dati' } }] },
        { type: 'orderedList', content: [
          item(para(text('Primo punto')), { type: 'bulletList', content: [item(para(text('Dettaglio')))] }, para(text('Seguito del primo'))),
          item(para(text('Secondo punto'))),
        ] },
        { type: 'orderedList', content: [item(para(text('Nuova lista')))] },
        { type: 'orderedList', attrs: { start: 3 }, content: [item(para(text('Dal tre')))] },
        { type: 'bulletList', content: [
          item(para(text('Un tema')), { type: 'orderedList', content: [item(para(text('Sotto uno'))), item(para(text('Sotto due')))] }),
          item(para(text('Un altro tema')), { type: 'orderedList', attrs: { start: 3 }, content: [item(para(text('Sotto dal tre')))] }),
        ] },
        { type: 'blockquote', content: [para(text('Una citazione lunga.'))] },
        { type: 'horizontalRule' },
        { type: 'figure', attrs: { id: CLASHING_IDS[0], imageId: 'img1', caption: 'Il Duomo', width: 80 } },
        { type: 'figure', attrs: { id: CLASHING_IDS[1], src: 'data:image/png;base64,broken', caption: 'Figura perduta' } },
        { type: 'pdfPage', attrs: { attachmentId: 'att1', page: 1 } },
        { type: 'pdfPage', attrs: { attachmentId: 'att1', page: 2 } },
        para(text('Dopo le pagine allegate, come in '), { type: 'xref', attrs: { target: 'h-fonti' } }, text(', in '),
          { type: 'xref', attrs: { target: CLASHING_IDS[1] } }, text(' e in '), { type: 'xref', attrs: { target: 'sparito' } }, text('.')),
      ),
    },
    {
      id: 'c-risultati', title: 'Risultati', numbered: true,
      content: doc(
        para(text('Ancora '), text('il sito', link(QR_URL)), { type: 'footnote', attrs: { id: 'n2', text: 'Nota del secondo capitolo.' } },
          { type: 'cite', attrs: { id: 'k2', sourceId: LONG_SOURCE_TWIN } }),
        { type: 'bulletList', content: [item(para(text('Un tema ripreso')), { type: 'orderedList', content: [item(para(text('Di nuovo sotto uno')))] })] },
        { type: 'youtube', attrs: { src: VIDEO_URL } },
      ),
    },
  ];
}

function project(meta: Partial<ProjectMeta>, layout: Partial<PageLayout>, chapters: Chapter[]): Project {
  const base = createProject({
    title: 'La lingua in classe', subtitle: 'Uno studio sul campo', author: 'Anna Bianchi', studentId: '123456',
    university: 'Università di Pavia', department: 'Dipartimento di Studi Umanistici', degree: 'Lettere moderne',
    thesisType: 'Tesi di laurea magistrale', supervisor: 'Prof. Carlo Gialli', coSupervisor: 'Dott.ssa Elena Blu',
    academicYear: '2024/25', ...meta,
  });
  return { ...base, layout: { ...base.layout, ...layout }, chapters, sources: SOURCES, images: [IMAGE], attachments: [ATTACHMENT] };
}

/** A4: dedication, acknowledgements, contents, lists, figures, attached pages, notes, references, QR codes in the text. */
export function thesisA(): Project {
  return project(
    { dedication: 'A chi legge.\n\nE a chi scrive.', acknowledgements: 'Grazie a tutti.', acknowledgementsPosition: 'start', includeToc: true, qrCodes: 'footer', notesRestart: 'chapter' },
    {},
    chaptersA(),
  );
}

/** Letter, mirrored, bare chapter openings, title and chapter in the head, dark paper, Arabic text. */
export function thesisB(): Project {
  return project(
    { languages: { primary: 'ar', secondary: [] }, includeToc: false, qrCodes: 'off', acknowledgementsPosition: 'end', acknowledgements: 'شكرا' },
    {
      paper: 'Letter', marginInner: 3, marginOuter: 2.5, marginTop: 2.5, marginBottom: 2.5, mirrored: true, hideOnChapterStart: true,
      headerLeft: '{titolo}', headerCenter: '', headerRight: '{capitolo}',
      footerLeft: '{ignoto}', footerCenter: '{Pagina} / {pagine}', footerRight: '',
      paperMode: 'color', paperColor: '#1E2430', paperInExport: true,
    },
    [
      { id: 'b1', title: 'المقدمة', numbered: true, content: doc(para(text('نص عربي في الفصل الأول.'))) },
      { id: 'b2', title: 'الخاتمة', numbered: true, content: doc(para(text('نص الفصل الثاني.'))) },
    ],
  );
}

export const FIGURE_PNG: PreparedImage = { data: solidPng(16, 9, [40, 90, 160]), type: 'png', width: 1600, height: 900 };
export const PAGE_PNG: PreparedImage = { data: solidPng(12, 17, [230, 230, 230]), type: 'png', width: 1240, height: 1754 };

/** What the page would prepare for A: the figure and the attached page (the broken figure is missing), and one QR code. */
export function preparedA(): PreparedDocx {
  return {
    images: new Map([[FIGURE_SRC, FIGURE_PNG], [PAGE_SRC, PAGE_PNG]]),
    qr: new Map([[QR_URL, solidPng(8, 8, [0, 0, 0])], [VIDEO_URL, solidPng(8, 8, [0, 0, 0])]]),
  };
}
