import { describe, expect, it } from 'vitest';
import { createProject } from '../../document/newProject';
import type { Project } from '../../document/project';
import { pageCss, pageRefSeparator, paperCss, runningContent } from './pageCss';

function thesis(meta: Partial<Project['meta']> = {}, layout: Partial<Project['layout']> = {}): Project {
  const project = createProject({ title: 'La città', author: 'Ada Neri', ...meta });
  return { ...project, meta: { ...project.meta, ...meta }, layout: { ...project.layout, ...layout } };
}

describe('running head content', () => {
  const project = thesis({ title: 'Il "Tempo"', subtitle: 'a\\b', supervisor: 'Prof.\nBlu', academicYear: '2025/26' });
  it.each([
    ['blank template', '   ', null],
    ['page counters', 'Pagina {pagina} di {PAGINE}', '"Pagina " var(--gx-page-number, "") " di " var(--gx-page-count, "")'],
    ['running chapter', '{capitolo}', 'string(chapter)'],
    ['quotes in a value', '{titolo}', '"Il \\"Tempo\\""'],
    ['backslash in a value', '{sottotitolo}', '"a\\\\b"'],
    ['line break in a value', '{relatore}', '"Prof.\\a Blu"'],
    ['line break and tab in the template', 'A\r\nB\tC', '"A\\d \\a B\\9 C"'],
    ['unknown name kept as written', '{Nome} – {anno}', '"{Nome}" " – " "2025/26"'],
    ['a closing style tag in the template', '</style><b>', '"\\3c /style>\\3c b>"'],
  ])('%s', (_, template, expected) => {
    expect(runningContent(template, project)).toBe(expected);
  });

  it('never leaves a raw break or control character in the stylesheet', () => {
    const css = pageCss(thesis({ title: 'Riga\nuno\u0000\u2028', author: 'x\u001fy' }, { headerLeft: '{titolo}\n', footerRight: '{autore}' }));
    expect(css.split('\n').every((line) => !/[\u0000-\u0009\u000b-\u001f\u2028]/.test(line))).toBe(true);
    expect(css).toContain('"Riga\\a uno\\0 \\2028 "');
  });
});

describe('page rules', () => {
  it('writes the mirrored layout that hides heads on chapter openings', async () => {
    const project = thesis({ font: 'garamond', fontSize: 12 }, {
      paper: 'B5', mirrored: true, hideOnChapterStart: true, marginTop: 2.5, marginBottom: 2, marginInner: 3, marginOuter: 2,
      headerLeft: '{titolo}', headerCenter: '', headerRight: '{capitolo}', footerLeft: '', footerCenter: '{pagina}', footerRight: '',
    });
    await expect(pageCss(project)).toMatchFileSnapshot('__golden__/mirrored-b5.css');
  });

  it('keeps both sides alike without mirroring and names no chapter-start rule without hiding', () => {
    const css = pageCss(thesis({}, { mirrored: false, hideOnChapterStart: false, headerLeft: '{titolo}', headerRight: '{capitolo}' }));
    const side = (name: string) => css.slice(css.indexOf(`@page :${name}`), css.indexOf('}\n@page', css.indexOf(`@page :${name}`)));
    expect(side('left')).toBe(side('right').replace(':right', ':left'));
    expect(css).not.toContain('chapter:first');
  });

  it.each([
    ['A4', 'size: A4;', 'min-height: 24.1cm'],
    ['Letter', 'size: letter;', 'min-height: 22.34cm'],
    ['A5', 'size: A5;', 'min-height: 15.4cm'],
    ['Folio', 'size: A4;', 'min-height: 24.1cm'],
  ])('paper %s', (paper, size, titleHeight) => {
    const css = pageCss(thesis({}, { paper: paper as Project['layout']['paper'], marginTop: 2.5, marginBottom: 2.5 }));
    expect(css).toContain(size);
    expect(css).toContain(titleHeight);
  });

  it('runs the footnotes right to left in a right-to-left language only', () => {
    expect(pageCss(thesis({ docLang: 'ar' }))).toContain('@footnote { direction: rtl');
    expect(pageCss(thesis({ docLang: 'it' }))).not.toContain('direction: rtl');
  });

  it.each([
    ['it', ', ', '", p. "'],
    ['ar', '، ', null],
    ['fa-IR', '، ', null],
    ['zh', '，', null],
    ['ja', '，', null],
    ['en-GB', ', ', '", p. "'],
  ])('cross-reference separator in %s', (lang, separator, xrefLabel) => {
    expect(pageRefSeparator(lang)).toBe(separator);
    if (xrefLabel) expect(pageCss(thesis({ docLang: lang }))).toContain(`content: ${xrefLabel} attr(data-target-page)`);
  });

  it('colours the paper only when the export carries it', () => {
    expect(paperCss(thesis({}, { paperMode: 'color', paperColor: '#F4E8D0', paperInExport: false }).layout)).toBe('');
    expect(paperCss(thesis({}, { paperMode: 'white', paperInExport: true }).layout)).toBe('');
    const css = paperCss(thesis({}, { paperMode: 'color', paperColor: '#1E2128', paperInExport: true }).layout);
    expect(css).toContain('@page { background: #1E2128;');
    expect(css).toContain('color: #ECE9E1');
    expect(css).toContain('print-color-adjust: exact');
  });
});
