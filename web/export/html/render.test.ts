import { describe, expect, it } from 'vitest';
import type { Chapter, DocNode, Project, ProjectMeta, Source } from '../../document/project';
import { createProject } from '../../document/newProject';
import { emptySource } from '../sources';
import {
  approvedWatermark, collectLinkQrs, httpUrlOrNull, renderBlockHtml, renderContext, renderThesisHtml, shortUrl,
  youtubeEmbedUrl, type RenderMode,
} from './index';

const text = (value: string, ...marks: DocNode['marks'] & object): DocNode => ({ type: 'text', text: value, marks });
const link = (href: string) => ({ type: 'link', attrs: { href } });
const para = (...content: DocNode[]): DocNode => ({ type: 'paragraph', attrs: { id: `p${Math.random().toString(36).slice(2, 8)}` }, content });
const doc = (...content: DocNode[]): DocNode => ({ type: 'doc', content });
const chapter = (id: string, title: string, content: DocNode, extra: Partial<Chapter> = {}): Chapter =>
  ({ id, title, numbered: true, content, ...extra });

const SOURCE: Source = {
  ...emptySource(), id: 's1', type: 'book', title: 'Storia della lingua', year: '2020', publisher: 'Laterza', place: 'Roma',
  authors: [{ family: 'Rossi', given: 'Mario' }],
};

// A small thesis with what every mode treats differently: notes, a citation, references, links.
function thesis(meta: Partial<ProjectMeta> = {}, chapters?: Chapter[]): Project {
  const base = createProject({ title: 'La lingua', author: 'Anna Bianchi', academicYear: '2024/25', ...meta });
  return {
    ...base,
    sources: [SOURCE],
    chapters: chapters ?? [
      chapter('c1', 'Metodo', doc(
        { type: 'heading', attrs: { id: 'h1', level: 2 }, content: [text('Fonti')] },
        para(
          text('Vedi '), text('il sito', { type: 'bold' }, link('https://example.org/a')), text(' ufficiale', link('https://example.org/a')),
          { type: 'footnote', attrs: { id: 'f1', text: 'Una nota.' } },
          { type: 'cite', attrs: { id: 'k1', sourceId: 's1', locator: '23' } },
        ),
        para(text('Come in '), { type: 'xref', attrs: { target: 'h1' } }, text(' e in '), { type: 'xref', attrs: { target: 'gone' } }),
      )),
      chapter('c2', 'Risultati', doc(
        para(text('Di nuovo', link('https://example.org/a')), text(' e '), text('scrivimi', link('mailto:a@b.it'))),
      )),
    ],
  };
}

const render = (project: Project, mode: RenderMode, options = {}) => renderThesisHtml(renderContext(project, mode), options);
const count = (html: string, needle: string) => html.split(needle).length - 1;
// The codes themselves are checked by decoding them; a snapshot keeps only where they stand.
const withoutCodes = (html: string) => html.replace(/<svg xmlns="http:\/\/www.w3.org\/2000\/svg" class="gx-qr-svg".*?<\/svg>/g, '<svg gx-qr-svg/>');

describe('the thesis as HTML', () => {
  it.each(['print', 'web'] as const)('keeps its shape in %s mode', (mode) => {
    const html = render(thesis({ dedication: 'A chi legge.', acknowledgements: 'Grazie.' }), mode, { toc: true, tocPages: true });
    expect(withoutCodes(html)).toMatchSnapshot();
  });

  it('places notes at the call in print and under the chapter in web', () => {
    const print = render(thesis(), 'print');
    const web = render(thesis(), 'web');
    expect(print).toContain('<span class="gx-fn"><span class="gx-fn-num">1</span> Una nota.</span>');
    expect(print).not.toContain('gx-notes');
    expect(web).not.toContain('class="gx-fn"');
    expect(web).toContain('<sup class="gx-fn-call" id="fnref-f1"><a href="#fn-f1">1</a></sup>');
    expect(web).toContain('<ol class="gx-notes"><li id="fn-f1" value="1">Una nota. <a class="gx-fn-back" href="#fnref-f1"');
  });

  it('links author-date citations to their bibliography entry', () => {
    const html = render(thesis({ citationStyle: 'apa' }), 'print');
    expect(html).toMatch(/<a class="gx-cite" href="#bib-s1">\(Rossi, 2020, p\. 23\)<\/a>/);
    expect(html).toContain('<li id="bib-s1">');
  });

  it('marks a reference to a deleted target and links a live one', () => {
    const html = render(thesis(), 'print');
    expect(html).toContain('<span class="gx-xref-broken">[rimando non valido]</span>');
    expect(html).toContain('<a class="gx-xref" href="#g-h1">§ 1.1</a><span class="gx-xref-page" data-href="#g-h1"></span>');
    expect(render(thesis(), 'web')).not.toContain('gx-xref-page');
  });

  it('prints a selection with the appendix chapters while the contents list the whole thesis', () => {
    const project = thesis();
    project.chapters.push(chapter('appx-t1', 'Appendice A — Intervista', doc(para(text('Trascrizione'))), { numbered: false, appendix: true }));
    const selected = render(project, 'print', { chapters: new Set(['c2']), toc: true });
    expect(selected).not.toContain('data-chapter-id="c1"');
    expect(selected).toContain('data-chapter-id="c2"');
    expect(selected).toContain('data-chapter-id="appx-t1"');
    expect(selected).toContain('<a href="#g-c1">');
    expect(render(project, 'print', { chapters: new Set(['c2']), back: false })).not.toContain('data-chapter-id="appx-t1"');
  });

  it.each([
    { qrCodes: 'footer', calls: 2, boxes: 2, appendix: false },
    { qrCodes: 'appendix', calls: 2, boxes: 0, appendix: true },
    { qrCodes: 'off', calls: 0, boxes: 0, appendix: false },
  ] as const)('places QR codes in $qrCodes mode', ({ qrCodes, calls, boxes, appendix }) => {
    const html = render(thesis({ qrCodes }), 'print', { toc: true });
    // One address: a call after each linked run, a box once per chapter, nothing for mailto.
    expect(count(html, 'class="gx-qr-call"')).toBe(calls);
    expect(count(html, 'class="gx-qr-box"')).toBe(boxes);
    expect(html.includes('id="collegamenti"')).toBe(appendix);
    expect(html.includes('href="#collegamenti"')).toBe(appendix);
    expect(render(thesis({ qrCodes }), 'web')).not.toContain('gx-qr');
  });

  it('draws codes black on white on dark export paper, in the text colour otherwise', () => {
    const dark = thesis();
    dark.layout = { ...dark.layout, paperMode: 'color', paperColor: '#1E2128', paperInExport: true };
    expect(render(dark, 'print')).toContain('<path fill="#111111"');
    expect(render(dark, 'print')).toContain('fill="#FFFFFF"/>');
    expect(render(thesis(), 'print')).toContain('<path fill="currentColor"');
  });

  it('gives a link split over differently formatted text one call, after its last part, labelled with the whole text', () => {
    const project = thesis();
    expect(collectLinkQrs(project).list).toEqual([{ n: 1, url: 'https://example.org/a', label: 'il sito ufficiale' }]);
    expect(render(project, 'print')).toContain('<a href="https://example.org/a"> ufficiale</a><sup class="gx-qr-call">');
  });

  it('collects no code for appendix chapters, non-web addresses or addresses too long for a code', () => {
    const long = `https://example.org/${'x'.repeat(1700)}`;
    const project = thesis({}, [
      chapter('c1', 'Uno', doc(para(text('lungo', link(long)), text(' breve', link('https://example.org/b')), text('x', link('http://[broken'))))),
      chapter('appx-t1', 'Appendice A', doc(para(text('audio', link('https://example.org/audio')))), { appendix: true }),
    ]);
    expect(collectLinkQrs(project).list.map((qr) => qr.url)).toEqual(['https://example.org/b']);
    const html = render(project, 'print');
    expect(count(html, 'class="gx-qr-call"')).toBe(1);
    expect(html).toContain('data-chapter-id="appx-t1"');
  });

  it('renders an empty paragraph as a non-breaking space', () => {
    expect(renderBlockHtml({ type: 'paragraph', content: [] }, renderContext(thesis(), 'web'))).toBe('<p>&nbsp;</p>');
  });

  it('draws approved chapters with the watermark', () => {
    const project = thesis();
    project.chapters[0] = { ...project.chapters[0], approval: { status: 'approved', hash: '', code: '', sentAt: 0 } };
    const html = render(project, 'print');
    expect(html).toContain('class="gx-chapter gx-first-chapter gx-approved"');
    expect(html).toContain(`style="--ch:&#39;1.&#39;${approvedWatermark('Approvato')}"`);
  });
});

describe('values from a stored file', () => {
  const HOSTILE = '<img src=x onerror=alert(1)>';
  const project = thesis({ title: HOSTILE, author: `"><script>alert(1)</script>` }, [
    chapter('c"1', HOSTILE, doc(
      { type: 'paragraph', attrs: { textAlign: 'x" onclick="alert(1)' }, content: [text('uno', link('javascript:alert(1)'))] },
      { type: 'paragraph', attrs: { textAlign: 'center' }, content: [text('due')] },
      { type: 'heading', attrs: { id: '" onmouseover="x', level: '3" onclick="y' }, content: [text(HOSTILE)] },
      { type: 'figure', attrs: { id: 'f', src: 'javascript:alert(1)', caption: HOSTILE, width: '100%;background:url(https://x.test/a)' } },
      { type: 'figure', attrs: { id: 'g', src: 'https://example.org/i.png', caption: '', width: 400 } },
      { type: 'orderedList', attrs: { start: '2" onclick="x' }, content: [{ type: 'listItem', content: [para(text('a'))] }] },
      { type: 'youtube', attrs: { src: 'javascript:alert(1)//youtube.com/watch?v=abcdefghijk' } },
      { type: 'anchor', attrs: { id: '"><b>x</b>' } },
      { type: 'script', content: [text(HOSTILE)] },
    )),
  ]);

  it.each(['print', 'web'] as const)('come out inert in %s mode', (mode) => {
    const html = render(project, mode);
    expect(html).not.toMatch(/<img src=x|<script|<b>x|\son\w+="/);
    expect(html).not.toContain('javascript:');
    expect(html).not.toContain('background:url');
    expect(html).not.toContain('<iframe');
    expect(html).toContain('<p style="text-align:center">due</p>');
    expect(html).toContain('<p>uno</p>');
    expect(html).toContain('style="width:80%"');
    expect(html).toContain('style="width:100%"');
    expect(html).toContain('<ol><li>');
    expect(html).toContain('&lt;img src=x onerror=alert(1)&gt;');
  });

  it('writes a licence link only to a web address', () => {
    const image = { id: 'i1', addedAt: 0, name: 'a', src: 'data:image/png;base64,AA==', width: 1, height: 1, license: 'by',
      author: 'Eva', sourceUrl: 'https://commons.example/x', licenseUrl: 'javascript:alert(1)', licenseVerified: true };
    const withImage = { ...thesis(), images: [image] };
    const html = renderBlockHtml({ type: 'figure', attrs: { id: 'f', imageId: 'i1', caption: 'Mappa' } }, renderContext(withImage, 'print'));
    expect(html).toContain('<a href="https://creativecommons.org/licenses/by/4.0/deed.it">CC BY</a>');
    expect(html).not.toContain('javascript:');
  });
});

describe('addresses', () => {
  it.each([
    ['https://youtu.be/dQw4w9WgXcQ', 'https://www.youtube-nocookie.com/embed/dQw4w9WgXcQ'],
    ['https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=10', 'https://www.youtube-nocookie.com/embed/dQw4w9WgXcQ'],
    ['https://www.youtube.com/embed/dQw4w9WgXcQ', 'https://www.youtube-nocookie.com/embed/dQw4w9WgXcQ'],
    ['https://youtube.com/shorts/dQw4w9WgXcQ', 'https://www.youtube-nocookie.com/embed/dQw4w9WgXcQ'],
    ['https://www.youtube.com/watch?v=short', null],
    ['https://www.youtube.com/watch?v=dQw4w9WgXcQtoolong', null],
    ['https://vimeo.com/?v=dQw4w9WgXcQ', null],
    ['javascript:alert(1)//youtube.com/watch?v=dQw4w9WgXcQ', null],
  ])('embeds %s as %s', (address, embed) => {
    expect(youtubeEmbedUrl(address)).toBe(embed);
  });

  it.each([
    ['https://www.example.org/', 'example.org'],
    ['https://www.example.org/a/b?q=1', 'example.org/a/b?q=1'],
    ['https://example.org/una/strada/molto/lunga/davvero', 'example.org/una/strada/mo…', 26],
    ['non un indirizzo', 'non un indirizzo'],
  ])('shortens %s to %s', (address, short, max?: number) => {
    expect(shortUrl(address, max)).toBe(short);
  });

  it.each([
    ['https://Example.org', 'https://example.org/'],
    ['  http://example.org/a b  ', 'http://example.org/a%20b'],
    ['mailto:a@b.it', null],
    ['javascript:alert(1)', null],
    ['/relative', null],
  ])('takes %s as the web address %s', (address, url) => {
    expect(httpUrlOrNull(address)).toBe(url);
  });
});
