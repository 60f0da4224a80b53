import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import type { ReportBlock, ReportStyle, Survey, SurveyColumn, SurveyReport, SurveyResponse } from '../../document/project';
import { normalizeProject } from '../../document/normalizeProject';
import { newSurvey } from '../surveys/model';
import { CHART_KINDS, pieChart, wrapLabel, type ChartStyle } from './charts';
import { paletteSwatches, seriesColors, shades } from './colors';
import { buildSurveyReport, DEFAULT_REPORT_STYLE, newSurveyReport, svgDataUrl } from './report';
import { countCategories, histogramBins, looksOrdinal, numberStats, statsText, valueList, valueText, cellValue } from './statistics';

const COLUMNS: SurveyColumn[] = [
  { key: '_submitted', label: 'Data e ora', kind: 'meta', questionId: '' },
  { key: 'year', label: 'Anno di corso', kind: 'choice', questionId: 'year', options: ['Primo', 'Secondo', 'Terzo'], other: false },
  { key: 'sport', label: 'Sport praticati', kind: 'multi', questionId: 'sport', options: ['Calcio', 'Nuoto'], other: true },
  { key: 'mood', label: 'Soddisfazione', kind: 'number', questionId: 'mood', min: 1, max: 5 },
  { key: 'grid::0', label: 'Quanto studi [Mattina]', kind: 'choice', questionId: 'grid', options: ['Mai', 'A volte', 'Spesso', 'Sempre'] },
  { key: 'grid::1', label: 'Quanto studi [Sera]', kind: 'choice', questionId: 'grid', options: ['Mai', 'A volte', 'Spesso', 'Sempre'] },
  { key: 'hours', label: 'Ore di studio', kind: 'number', questionId: 'hours' },
  { key: 'note', label: 'Commenti', kind: 'text', questionId: 'note' },
];

const DAY = 86_400_000;
const START = Date.UTC(2026, 2, 2, 10);
const row = (i: number, values: SurveyResponse['values'], excluded = false): SurveyResponse => ({ id: `r${i}`, submittedAt: START + i * DAY, values, excluded });
const ROWS: SurveyResponse[] = [
  row(0, { year: 'Primo', sport: ['Calcio', 'Scherma'], mood: 4, 'grid::0': 'Mai', 'grid::1': 'Spesso', hours: '12', note: 'Studio in biblioteca la mattina, molto tranquilla' }),
  row(1, { year: 'Secondo', sport: ['Nuoto'], mood: 5, 'grid::0': 'A volte', 'grid::1': 'Sempre', hours: '7,5', note: 'Biblioteca tranquilla' }),
  row(2, { year: 'Primo', sport: null, mood: 3, 'grid::0': 'Spesso', 'grid::1': 'Sempre', hours: 20, note: 'Da casa' }),
  row(3, { year: 'Terzo', sport: ['Calcio'], mood: null, 'grid::0': 'Mai', 'grid::1': null, hours: 'tanto', note: null }),
  row(4, { year: 'Primo', sport: ['Calcio'], mood: 1 }, true),
];

function fixture(patch: Partial<Survey> = {}): Survey {
  return { ...newSurvey(1), id: 's1', title: 'Abitudini di studio', data: { columns: COLUMNS, rows: ROWS, fetchedAt: 1 }, ...patch };
}

function reportOf(blocks: Partial<ReportBlock>[], style: Partial<ReportStyle> = {}, filters: SurveyReport['filters'] = []): SurveyReport {
  return {
    id: 'rep',
    title: '',
    blocks: blocks.map((block, i) => ({ id: `b${i}`, key: 'year', chart: 'auto', stats: false, ...block })),
    style: { ...DEFAULT_REPORT_STYLE, ...style },
    filters,
  };
}

const CHART_STYLE: ChartStyle = { palette: 'scriptor', customColor: '#2a78d6', values: 'both', font: 'serif', language: 'it' };
const NON_FINITE = /NaN|Infinity/;
/** The running pattern counter differs with the order tests run in. */
const normalised = (svg: string) => svg.replace(/\bg\d+p/g, 'gNp');

describe('newSurveyReport', () => {
  it('charts every data column but the meta, date and time ones, in the default style', () => {
    let next = 0;
    const survey = fixture();
    survey.data!.columns = [...COLUMNS, { key: 'd', label: 'Quando', kind: 'date', questionId: 'd' }];
    const report = newSurveyReport(survey, () => `id${next++}`);
    expect(report).toMatchObject({ id: 'id0', title: 'Abitudini di studio', style: DEFAULT_REPORT_STYLE, filters: [] });
    expect(report.blocks.map((b) => [b.key, b.chart, b.stats])).toEqual([
      ['year', 'auto', false], ['sport', 'auto', false], ['mood', 'auto', true], ['grid::0', 'auto', false], ['grid::1', 'auto', false],
      ['hours', 'auto', true], ['note', 'auto', false],
    ]);
  });
});

describe('statistics', () => {
  it.each<[string, number[], string, string]>([
    ['1, 2, 3, 4 in Italian', [1, 2, 3, 4], 'it', 'N = 4 · Media 2,5 · Mediana 2,5 · Dev. std. 1,29 · Min 1,0 · Max 4,0'],
    ['one value in English', [7], 'en', 'N = 1 · Mean 7.0 · Median 7.0 · SD 0.0 · Min 7.0 · Max 7.0'],
  ])('%s', (_, values, lang, text) => {
    expect(statsText(numberStats(values)!, lang)).toBe(text);
  });

  it('bins 50 values from 0 to 100 in 6 bins of 20, 100 in the last', () => {
    const values = Array.from({ length: 50 }, (_, i) => (i * 100) / 49);
    const bins = histogramBins(values);
    expect(bins.map((b) => b.label)).toEqual(['0–20', '20–40', '40–60', '60–80', '80–100', '100–120']);
    expect(bins.at(-1)!.count).toBe(1);
    expect(histogramBins([3, 3])).toEqual([{ label: '3', count: 2 }]);
  });

  it('counts values as texts, folds unknown answers into other, and appends new ones where nothing is predefined', () => {
    const rows = [row(0, { k: 3 }), row(1, { k: ['3', 'x'] }), row(2, { k: '' })];
    expect(countCategories({ key: 'k', label: '', kind: 'choice', questionId: '', options: ['3'] }, rows, 'Altro')).toMatchObject({
      categories: [{ label: '3', count: 2 }, { label: 'Altro', count: 1, other: true }], answered: 2, total: 3, otherTexts: ['x'],
    });
    expect(countCategories({ key: 'k', label: '', kind: 'text', questionId: '' }, rows, 'Altro').categories).toEqual([{ label: '3', count: 2 }, { label: 'x', count: 1 }]);
  });

  it('tells ordinal labels and colours them as shades', () => {
    expect([looksOrdinal(['Mai', 'A volte', 'Spesso', 'Sempre']), looksOrdinal(['1', '2,5', '3']), looksOrdinal(['Roma', 'Milano', 'Napoli']), looksOrdinal(['Poco', 'Molto'])])
      .toEqual([true, true, false, false]);
    expect(seriesColors(CHART_STYLE, 4, true)).toEqual(shades('#16A34A', 4));
    expect(seriesColors(CHART_STYLE, 2, false)).toEqual(['#16A34A', '#2563EB']);
  });

  it('makes shades dark to light and falls back on a bad colour', () => {
    expect(shades('#2a78d6', 1)).toHaveLength(1);
    expect(shades('not a colour', 3)).toEqual(shades('#2a78d6', 3));
    expect(paletteSwatches('custom', '#ff0000')).toEqual(shades('#ff0000', 5));
    expect(paletteSwatches('nonesuch', '')).toEqual(['#16A34A', '#2563EB', '#D97706', '#DB2777', '#0891B2']);
  });

  it('reads cells and values for the results table', () => {
    const r = { id: 'x', submittedAt: Date.UTC(2026, 0, 2), email: 'a@b.it', values: { k: ['a', 'b'], n: 0 }, excluded: false };
    expect([cellValue(r, COLUMNS[0]), cellValue(r, { ...COLUMNS[0], key: '_email' }), cellValue(r, { ...COLUMNS[1], key: 'zz' })]).toEqual(['2026-01-02T00:00:00.000Z', 'a@b.it', null]);
    expect([valueList(null), valueList(''), valueList(0), valueText(['a', 'b'])]).toEqual([[], [], ['0'], 'a; b']);
  });

  it('wraps labels, cutting long words and ending with an ellipsis', () => {
    expect(wrapLabel('uno due tre quattro', 8)).toEqual(['uno due', 'tre…']);
    expect(wrapLabel('abcdefghijklmnop', 5, 4)).toEqual(['abcde', 'fghij', 'klmno', 'p']);
  });
});

describe('pieChart', () => {
  const slices = (svg: string) => [...svg.matchAll(/<text x="322" y="[\d.]+">([^<]*)/g)].map((m) => m[1]);
  it.each<[string, { label: string; count: number; other?: boolean }[], string[]]>([
    ['9 slices → 6 and other', [9, 8, 1, 7, 6, 5, 4, 2, 3].map((count, i) => ({ label: `c${i}`, count })), ['c0', 'c1', 'c3', 'c4', 'c5', 'c6', 'Altro']],
    ['an own other category is the one other slice', [
      ...[9, 8, 7, 6, 5, 4, 2, 1].map((count, i) => ({ label: `c${i}`, count })), { label: 'Altro', count: 3, other: true },
    ], ['c0', 'c1', 'c2', 'c3', 'c4', 'c5', 'Altro']],
    ['a large own other category', [
      { label: 'Altro', count: 50, other: true }, ...[9, 8, 7, 6, 5, 4, 2, 1].map((count, i) => ({ label: `c${i}`, count })),
    ], ['Altro', 'c0', 'c1', 'c2', 'c3', 'c4']],
  ])('%s', (_, categories, labels) => {
    expect(slices(pieChart(categories, false, false, 'Altro', CHART_STYLE))).toEqual(labels);
  });
});

describe('buildSurveyReport', () => {
  it('writes the introduction from the rows that pass: dates, anonymity, filters, singular', () => {
    const all = buildSurveyReport(fixture(), reportOf([{}]), 'it', 'times')!;
    expect(all.intro).toBe('Indagine «Abitudini di studio»: 4 risposte raccolte dal 2 marzo 2026 al 5 marzo 2026 (anonima).');
    const one = buildSurveyReport(fixture({ anonymous: false }), reportOf([{}], {}, [{ key: 'year', values: ['Secondo'] }]), 'en', 'times')!;
    expect(one.intro).toBe('Survey «Abitudini di studio»: 1 response collected from March 3, 2026 to March 3, 2026 — filtered responses.');
    const none = buildSurveyReport(fixture(), reportOf([{}], {}, [{ key: 'year', values: ['Quarto'] }]), 'it', 'times')!;
    expect([none.empty, none.items[0].stats]).toEqual([true, 'N = 0']);
  });

  it('filters on no answer and on free other-answers', () => {
    const rows = (values: string[]) => buildSurveyReport(fixture(), reportOf([{}], {}, [{ key: 'sport', values }]), 'it', 'times')!.intro.match(/: (\d+)/)![1];
    expect([rows(['']), rows(['__other']), rows(['Nuoto', ''])]).toEqual(['1', '1', '2']);
  });

  it('draws a multi column asked as a pie as bars with the note, sorts desc with other last, quotes other answers', () => {
    const model = buildSurveyReport(fixture(), reportOf([{ key: 'sport', chart: 'pie' }], { sort: 'desc' }), 'it', 'times')!;
    const [item] = model.items;
    expect(item.svg).not.toContain(' A112,112');
    expect(item.note).toBe('più risposte possibili: le percentuali sono sul totale dei rispondenti');
    expect([...item.svg!.matchAll(/<title>([^<]*)<\/title>/g)].map((m) => m[1])).toEqual(['Calcio: 2', 'Nuoto: 1', 'Altro: 1']);
    expect(item.stats).toBe('N = 3 · Nessuna risposta: 1');
    expect(item.quotes).toEqual(['Altro: Scherma']);
  });

  it('draws a grid once, as 100 % bars of its rows', () => {
    const model = buildSurveyReport(fixture(), reportOf([{ key: 'grid::0' }, { key: 'grid::1' }]), 'it', 'times')!;
    expect(model.items.map((item) => [item.title, item.stats])).toEqual([['Quanto studi', 'N = 4']]);
    expect(model.items[0].svg).toContain('<title>Sera · Sempre: 2</title>');
  });

  it('crosses two columns into a table of line percentages', () => {
    const model = buildSurveyReport(fixture(), reportOf([{ key: 'year', crossBy: 'grid::0', chart: 'table' }], { values: 'pct' }), 'it', 'times')!;
    expect(model.items[0].caption).toBe('Anno di corso × Quanto studi [Mattina]');
    expect(model.items[0].svg).toContain('>50%<');
  });

  it('skips hidden charts and missing columns; an unknown palette and chart kind still draw', () => {
    const model = buildSurveyReport(fixture(), reportOf([{ chart: 'none' }, { key: 'gone' }, { chart: 'sparkline' }], { palette: 'neon' }), 'it', 'times')!;
    expect(model.items.map((item) => item.blockId)).toEqual(['b2']);
    expect(model.items[0].svg).toContain('#16A34A');
  });

  it('reads an old report without style, blocks or filters', () => {
    const model = buildSurveyReport(fixture(), { id: 'old' } as SurveyReport, 'it', 'times')!;
    expect(model).toMatchObject({ items: [], layout: 'full', frame: false, empty: false });
  });

  it('draws a hand-edited survey from a loaded file with the fallbacks', () => {
    const loaded = normalizeProject({
      version: 1,
      id: 'p',
      chapters: [],
      surveys: [
        { id: 'a', title: 'Senza dati', status: 'published?', reports: 'none' },
        {
          id: 'b', title: 'Ritoccata', status: 'open', questions: {},
          data: { columns: COLUMNS, rows: [{ id: 'x', submittedAt: 1, excluded: false }, 'riga', ...ROWS] },
          reports: [{ id: 'r', blocks: [{ id: 'k', key: 'year', chart: 'sparkline' }, 7], filters: { key: 'year' }, style: { palette: 'neon', layout: 'huge' } }],
        },
      ],
    });
    const [bare, edited] = loaded.surveys;
    expect([bare.status, bare.reports, bare.questions, bare.data]).toEqual(['draft', [], [], undefined]);
    const model = buildSurveyReport(edited, edited.reports[0], 'it', 'times')!;
    expect(model).toMatchObject({ layout: 'full', empty: false });
    expect(model.items.map((item) => item.svg?.includes('#16A34A'))).toEqual([true]);
  });

  it('writes no NaN or Infinity when nobody answered', () => {
    const survey = fixture({ data: { columns: COLUMNS, rows: [row(0, {}), row(1, { year: '' })], fetchedAt: 1 } });
    const kinds = CHART_KINDS.map((kind) => kind.id);
    for (const key of COLUMNS.slice(1).map((column) => column.key)) {
      const model = buildSurveyReport(survey, reportOf(kinds.map((chart) => ({ key, chart }))), 'it', 'times')!;
      for (const item of model.items) expect(`${key} ${item.svg ?? ''} ${item.stats}`).not.toMatch(NON_FINITE);
    }
  });

  it('lets no text of the thesis out of its element or attribute', () => {
    const hostile = '"><script>alert(1)</script></svg><svg onload="x">\'';
    const columns = COLUMNS.map((column) => ({ ...column, label: `${column.label}${hostile}`, options: column.options?.map((o) => `${o}${hostile}`) }));
    const rows = ROWS.map((r) => ({ ...r, values: Object.fromEntries(Object.entries(r.values).map(([k, v]) => [k, typeof v === 'string' ? `${v}${hostile}` : v])) }));
    const survey = fixture({ title: hostile, data: { columns, rows, fetchedAt: 1 } });
    const kinds = CHART_KINDS.map((kind) => kind.id);
    for (const palette of ['scriptor', 'gray', 'custom']) {
      const style = { palette, customColor: `#fff" onload="x`, font: 'sans' as const };
      const model = buildSurveyReport(survey, reportOf(columns.slice(1).flatMap((c) => kinds.map((chart) => ({ key: c.key, chart }))), style), 'it', 'times')!;
      for (const item of model.items.filter((i) => i.svg)) {
        const elements = new Set([...item.svg!.matchAll(/<([a-zA-Z]+)/g)].map((m) => m[1]));
        expect([...elements].filter((name) => !['svg', 'rect', 'path', 'line', 'text', 'tspan', 'title', 'circle', 'defs', 'pattern'].includes(name))).toEqual([]);
        const attributes = [...item.svg!.matchAll(/<[a-zA-Z]+((?:\s[\w:-]+="[^"<]*")*)\s*\/?>/g)].flatMap((tag) => [...tag[1].matchAll(/([\w:-]+)=/g)].map((m) => m[1]));
        expect(attributes.filter((name) => name.startsWith('on'))).toEqual([]);
        expect(item.svg!.replace(/<[a-zA-Z]+(?:\s[\w:-]+="[^"<]*")*\s*\/?>|<\/[a-zA-Z]+>/g, '')).not.toMatch(/[<>]/);
        expect(item.svg!.match(/<svg/g)).toHaveLength(1);
      }
    }
  });
});

describe('golden charts', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'survey-charts-'));
  afterAll(() => fs.rmSync(dir, { recursive: true, force: true }));
  const CASES: [string, string[]][] = [
    ['year', ['auto', 'hbar', 'bar', 'pie', 'donut', 'stacked', 'table']],
    ['sport', ['auto', 'table']],
    ['mood', ['auto', 'stacked']],
    ['grid::0', ['auto']],
    ['hours', ['auto', 'table']],
    ['note', ['auto', 'quotes', 'table']],
  ];

  it.each(['scriptor', 'gray'])('match, parse and render in the %s palette', async (palette) => {
    const blocks = CASES.flatMap(([key, charts]) => charts.map((chart) => ({ key, chart, stats: true, id: `${key.replace('::', '-')}-${chart}` })));
    const model = buildSurveyReport(fixture(), reportOf(blocks, { palette }), 'it', 'times')!;
    const files: string[] = [];
    for (const item of model.items.filter((i) => i.svg)) {
      const svg = normalised(item.svg!);
      await expect(svg).toMatchFileSnapshot(`./__golden__/${item.blockId}-${palette}.svg`);
      const file = path.join(dir, `${item.blockId}-${palette}.svg`);
      fs.writeFileSync(file, svg);
      files.push(file);
    }
    execFileSync('xmllint', ['--noout', ...files]);
    for (const file of files) execFileSync('rsvg-convert', ['-w', '320', '-o', file.replace(/\.svg$/, '.png'), file]);
    expect(svgDataUrl('<svg>é</svg>')).toBe(`data:image/svg+xml;base64,${Buffer.from('<svg>é</svg>').toString('base64')}`);
  });
});
