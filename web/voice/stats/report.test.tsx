// @vitest-environment jsdom
process.env.TZ = 'Europe/Rome';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DocNode, Project } from '../../document/project';
import { createProject, newChapter } from '../../document/newProject';
import { computeStats, statsByLanguage } from './computeStats';
import { reportCss } from './reportCss';
import { reportHtml } from './reportHtml';
import { statsInsights } from './statsInsights';

const HOSTILE = '</style><script>alert(1)</script> "x" \\ y';
const doc = (text: string): DocNode => ({ type: 'doc', content: [{ type: 'paragraph', attrs: { id: 'p1' }, content: [{ type: 'text', text }] }] });

function thesis(patch: Partial<Project['meta']> = {}, stats: Partial<Project['stats']> = {}): Project {
  const project = createProject(patch);
  const chapter = { ...newChapter(HOSTILE, true), content: doc('Un testo breve della tesi.') };
  return { ...project, chapters: [chapter], stats: { ...project.stats, ...stats } };
}

function render(project: Project, lang?: string): HTMLElement {
  const host = document.createElement('div');
  host.innerHTML = reportHtml(project, computeStats(project, lang), statsByLanguage(project));
  return host;
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 10, 4, 12));
});
afterEach(() => vi.useRealTimers());

describe('insights', () => {
  it('reads the figures in order, each only when it applies', () => {
    const project = thesis({ wordGoal: 5000 }, {
      buckets: {
        '2026-11-02T09': { s: 3600, a: 700, r: 0 },
        '2026-11-03T10': { s: 1800, a: 200, r: 10 },
        '2026-11-04T09': { s: 600, a: 100, r: 0 },
      },
      daily: { '2026-11-02': 700, '2026-11-03': 900, '2026-11-04': 1000 },
    });
    const withFigure = {
      ...project,
      chapters: [{ ...project.chapters[0], content: { type: 'doc', content: [{ type: 'figure', attrs: { id: 'f', imageId: null } }] } }],
    };
    // 7 words in the chapter title; (5000 − 7) ÷ 150 a day = 34 days from 4 November.
    expect(statsInsights(computeStats(withFigure))).toEqual([
      'Scrivi di più il lunedì, soprattutto tra le 9 e le 11.',
      'Il tuo ritmo medio è di 600 parole per ora di scrittura effettiva.',
      'Il giorno più produttivo è stato il 2 novembre 2026, con 700 parole scritte.',
      'La serie più lunga di giorni consecutivi di scrittura è di 3 giorni; quella in corso è di 3.',
      'Al ritmo degli ultimi giorni (150 parole al giorno) raggiungerai l’obiettivo intorno al 8 dicembre 2026.',
      'Una figura ha la licenza ancora da verificare.',
    ]);
    expect(statsInsights(computeStats(thesis()))).toEqual([]);
  });
});

describe('report', () => {
  it('escapes every thesis text and keeps the running header as typed', () => {
    const project = thesis({ title: HOSTILE, subtitle: '<b>sub</b>', author: '<i>A</i>', university: 'U & co' });
    const host = render(project);
    expect(host.querySelector('script, b, i')).toBeNull();
    expect(host.querySelector('h1')!.textContent).toBe(HOSTILE);
    expect(host.textContent).toContain('<i>A</i> · U & co');
    const css = reportCss(project);
    expect(css).not.toContain('<');
    expect(css).toContain(String.raw`@top-right { content: "\3c /style>\3c script>alert(1)\3c /script> \"x\" \\ y";`);
    expect(css).toContain('content: "Scriptor · Statistiche di scrittura"');
  });

  it.each([
    ['one language', [] as string[], 'Statistiche di scrittura', false],
    ['two languages', ['en'], 'Statistiche di scrittura · Italiano', true],
  ])('heads the report of %s', (_, secondary, kicker, table) => {
    const host = render(thesis({ languages: { primary: 'it', secondary } }));
    expect(host.querySelector('.report-kicker')!.textContent).toBe(kicker);
    expect([...host.querySelectorAll('h2')].some((h) => h.textContent === 'Tutte le lingue')).toBe(table);
  });

  it('shows a translation with its own cards and without the way to binding', () => {
    const host = render(thesis({ languages: { primary: 'it', secondary: ['en'] } }), 'en');
    const labels = [...host.querySelectorAll('.report-card .label')].map((label) => label.textContent);
    expect(labels).toEqual(['Tempo di correzione', 'Tradotto', 'Parole', 'Pagine', 'Da rivedere', 'In traduzione', 'Parole scritte / tolte', 'Caratteri']);
    expect(host.textContent).not.toContain('Dalla creazione alla rilegatura');
    expect(host.textContent).not.toContain('Parole nel tempo');
  });

  it('lists the 15 latest exports, newest first, in a data section of its own', () => {
    const exports = Array.from({ length: 20 }, (_, i) => ({ at: new Date(2026, 9, 1 + i, 10).getTime(), format: i === 19 ? 'pdfa' : 'docx', final: i === 19 }));
    const host = render(thesis({}, { exports }));
    const data = host.querySelector('.report-data')!;
    const rows = [...data.querySelectorAll('table')].at(-1)!.querySelectorAll('tbody tr');
    expect(rows).toHaveLength(15);
    expect(rows[0].textContent).toContain('PDFA');
    expect(rows[0].textContent).toContain('versione finale');
    expect(rows[14].textContent).toContain('6 ottobre 2026');
    expect(reportCss(thesis())).toMatch(/\.report-data \{ break-before: page;/);
  });
});
