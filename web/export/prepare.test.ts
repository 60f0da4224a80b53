import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { createProject, newChapter } from '../document/newProject';
import type { DocNode, Project, Survey, Transcript } from '../document/project';
import type { ReportModel } from '../research/surveyReport/report';
import { clockDuration, projectForExport, projectWithAppendices } from './prepare';

const para = (text: string): DocNode => ({ type: 'paragraph', content: [{ type: 'text', text }] });

function transcript(id: string, title: string, extra: Partial<Transcript> = {}): Transcript {
  return {
    id, title, createdAt: Date.UTC(2025, 2, 14, 12), fileName: `${id}.m4a`, sizeBytes: 1, durationSec: 754,
    language: 'it', engine: 'Whisper', segments: [], speakers: {}, appendix: true,
    content: { type: 'doc', content: [para(`Testo di ${title}`)] }, ...extra,
  };
}

const survey = { id: 'sv1', title: 'Indagine', reports: [{ id: 'r1' }, { id: 'r2' }] } as unknown as Survey;
const reportNode = (attrs: Record<string, unknown>): DocNode => ({ type: 'surveyReport', attrs });

function thesis(patch: Partial<Project>): Project {
  return { ...createProject({ title: 'Tesi' }), chapters: [newChapter('Uno', true, { type: 'doc', content: [para('uno')] })], ...patch };
}

const chart = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 400 300"><rect width="10" height="10"/></svg>';
const report = (patch: Partial<ReportModel> = {}): ReportModel => ({
  title: 'R', intro: 'Hanno risposto 12 persone.', layout: 'compact', frame: true, font: 'serif', empty: false,
  items: [
    { blockId: 'q1', title: 'Età', caption: 'Età dei rispondenti', svg: chart, stats: 'Media 24', note: 'una nota', quotes: ['bello'] },
    { blockId: 'q2', title: 'Commenti', caption: 'Commenti liberi' },
  ],
  ...patch,
});

const svgOf = (node: DocNode) => new TextDecoder().decode(
  Uint8Array.from(atob(String(node.attrs!.src).split(',')[1]), (c) => c.charCodeAt(0)));

const dir = mkdtempSync(path.join(tmpdir(), 'scriptor-appendix-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

describe('export preparation', () => {
  it('leaves a thesis without surveys and appendix transcripts as it is', () => {
    const project = thesis({ transcripts: [transcript('t1', 'Non scelta', { appendix: false })] });
    expect(projectWithAppendices(project, 'it', { print: true })).toBe(project);
  });

  it('appends the chosen transcripts as appendices A and B, with a small unnumbered QR code on paper', () => {
    const project = thesis({
      transcripts: [
        transcript('t1', 'Intervista a Rossi', { publicUrl: 'https://drive.example.com/file/d/abc/view' }),
        transcript('t0', 'Esclusa', { appendix: false }),
        transcript('t2', 'Lezione', { durationSec: 3725.4, engine: '' }),
      ],
    });
    const printed = projectWithAppendices(project, 'it', { print: true });
    expect(printed.chapters[0]).toBe(project.chapters[0]);
    const [a, b] = printed.chapters.slice(1);
    expect(printed.chapters).toHaveLength(3);
    expect([a.title, b.title]).toEqual(['Appendice A — Intervista a Rossi', 'Appendice B — Lezione']);
    expect([a, b].map((c) => [c.id, c.numbered, c.appendix])).toEqual([['appx-t1', false, true], ['appx-t2', false, true]]);
    const [facts, qr, address, rule, body] = a.content.content!;
    expect(facts.content![0].text).toBe('File audio: t1.m4a · Durata: 12:34 · Trascritto il 14/03/25 · Trascrizione automatica con Whisper');
    expect(qr.attrs).toMatchObject({ id: 'appx-qr-t1', imageId: null, width: 25, plain: true, caption: 'Inquadra il codice per ascoltare la registrazione originale' });
    expect(address).toMatchObject({ attrs: { textAlign: 'center' }, content: [{ text: 'https://drive.example.com/file/d/abc/view' }] });
    expect([rule.type, body]).toEqual(['horizontalRule', para('Testo di Intervista a Rossi')]);
    expect(b.content.content![0].content![0].text).toBe('File audio: t2.m4a · Durata: 1:02:05 · Trascritto il 14/03/25');

    // What a reader's phone finds in the printed code: the recording's address.
    writeFileSync(path.join(dir, 'qr.svg'), svgOf(qr));
    execFileSync('rsvg-convert', ['-b', 'white', '-w', '500', '-o', path.join(dir, 'qr.png'), path.join(dir, 'qr.svg')]);
    const read = execFileSync('zbarimg', ['--quiet', '--raw', path.join(dir, 'qr.png')], { encoding: 'utf8' });
    expect(read.trim()).toBe('https://drive.example.com/file/d/abc/view');

    // On screen the recording is a link, in the document language.
    const onScreen = projectWithAppendices(project, 'en').chapters[1];
    expect(onScreen.title).toBe('Appendix A — Intervista a Rossi');
    expect(onScreen.content.content![1].content!.map((n) => [n.text, n.marks?.[0].type])).toEqual([
      ['Original recording: ', 'bold'], ['https://drive.example.com/file/d/abc/view', 'link'],
    ]);
  });

  it('turns a survey report into framed figures at the width of its layout, captions and quotes', () => {
    const chapter = newChapter('Dati', true, { type: 'doc', content: [para('prima'), { type: 'blockquote', content: [reportNode({ id: 'n1', surveyId: 'sv1', reportId: 'r2' })] }] });
    const untouched = newChapter('Altro', true, { type: 'doc', content: [para('niente')] });
    const asked: string[] = [];
    const prepared = projectWithAppendices(thesis({ surveys: [survey], chapters: [chapter, untouched] }), 'it', {
      buildReport: (_, chosen, lang, font) => {
        asked.push(`${chosen.id} ${lang} ${font}`);
        return report();
      },
    });
    expect(asked).toEqual(['r2 it times']);
    expect(prepared.chapters[1]).toBe(untouched);
    const nodes = prepared.chapters[0].content.content![1].content!;
    expect(nodes.map((n) => n.type)).toEqual(['paragraph', 'figure', 'paragraph', 'blockquote', 'paragraph']);
    expect(nodes[0].content![0]).toEqual({ type: 'text', text: 'Hanno risposto 12 persone.', marks: [{ type: 'italic' }] });
    expect(nodes[1].attrs).toMatchObject({ id: 'rep-n1-q1', imageId: null, width: 55, caption: 'Età dei rispondenti' });
    expect(svgOf(nodes[1])).toBe(chart.replace('</svg>',
      '<rect x="0.75" y="0.75" width="398.5" height="298.5" fill="none" stroke="#bdb9ad" stroke-width="1.5" rx="6"/></svg>'));
    expect(nodes[2]).toMatchObject({ attrs: { textAlign: 'center' }, content: [{ text: 'Media 24 — una nota' }] });
    expect(nodes[3].content![0].content![0]).toMatchObject({ text: '«bello»', marks: [{ type: 'italic' }] });
    expect(nodes[4].content![0]).toMatchObject({ text: 'Commenti liberi', marks: [{ type: 'bold' }] });
  });

  it.each([
    ['a report with no responses keeps its introduction', reportNode({ surveyId: 'sv1' }), report({ items: [], empty: true, layout: 'two', frame: false }), ['paragraph']],
    ['a survey that is gone gives nothing', reportNode({ surveyId: 'gone' }), report(), []],
    ['a report the engine cannot build gives nothing', reportNode({ surveyId: 'sv1' }), null, []],
  ])('%s', (_, node, model, types) => {
    const chapter = newChapter('Dati', true, { type: 'doc', content: [node] });
    const prepared = projectWithAppendices(thesis({ surveys: [survey], chapters: [chapter] }), 'it', { buildReport: () => model });
    expect(prepared.chapters[0].content.content!.map((n) => n.type)).toEqual(types);
  });

  it('prepares the language version of the thesis', () => {
    const project = thesis({
      meta: { ...createProject().meta, title: 'Tesi', languages: { primary: 'it', secondary: ['en'] } },
      metaTranslations: { en: { title: { text: 'Thesis', hash: '', manual: false } } },
      transcripts: [transcript('t1', 'Intervista')],
    });
    const english = projectForExport(project, 'en', { print: true });
    expect([english.meta.title, english.meta.docLang, english.chapters.at(-1)!.title]).toEqual(['Thesis', 'en', 'Appendix A — Intervista']);
  });

  it.each([[0, '0:00'], [59.6, '1:00'], [754, '12:34'], [3600, '1:00:00'], [3725.4, '1:02:05'], [-3, '0:00']])(
    'clockDuration(%d) is %s', (seconds, expected) => expect(clockDuration(seconds)).toBe(expected));
});

describe('survey reports in an export', () => {
  it('come out of the HTML page as figures with SVG pictures drawn by the report engine', async () => {
    const { exportHtml } = await import('./htmlExport');
    const { DEFAULT_REPORT_STYLE } = await import('../research/surveyReport/report');
    const drawn = {
      ...survey,
      anonymous: true,
      data: {
        columns: [{ key: 'q', label: 'Anno di corso', kind: 'choice', questionId: 'q', options: ['Primo', 'Secondo'] }],
        rows: [{ id: 'a', submittedAt: Date.UTC(2026, 2, 2), values: { q: 'Primo' }, excluded: false }],
        fetchedAt: 1,
      },
      reports: [{ id: 'r1', title: '', blocks: [{ id: 'b1', key: 'q', chart: 'pie', stats: false }], style: DEFAULT_REPORT_STYLE, filters: [] }],
    } as Survey;
    const chapter = newChapter('Risultati', true, { type: 'doc', content: [reportNode({ id: 'n1', surveyId: 'sv1', reportId: 'r1' })] });
    const html = exportHtml(projectForExport(thesis({ surveys: [drawn], chapters: [chapter] }), 'it'));
    const source = /<img[^>]+src="(data:image\/svg\+xml;base64,[^"]+)"/.exec(html)?.[1];
    expect(source).toBeDefined();
    expect(svgOf({ type: 'figure', attrs: { src: source } })).toContain('<title>Primo: 1</title>');
    expect(html).toContain('Anno di corso');
  });
});
