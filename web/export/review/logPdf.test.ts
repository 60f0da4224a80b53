import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createProject } from '../../document/newProject';
import type { ReviewLogEntry } from '../../document/project';
import type { LogFontName } from './logFonts';
import { exportReviewLogPdf } from './logPdf';
import { fontRuns, visualRuns, wrapText } from './textRuns';

const FONT_FILES: Record<LogFontName, string> = { regular: 'DejaVuSans.ttf', bold: 'DejaVuSans-Bold.ttf', cjk: 'DroidSansFallbackFull.ttf' };
const work = mkdtempSync(path.join(tmpdir(), 'review-log-'));
afterAll(() => rmSync(work, { recursive: true, force: true }));

function fontsFromDisk(asked: LogFontName[]) {
  return async (name: LogFontName) => {
    asked.push(name);
    return new Uint8Array(readFileSync(new URL(`../../assets/fonts/${FONT_FILES[name]}`, import.meta.url)));
  };
}

// Some locales put a narrow no-break space before the time's day period.
const formatTime = (ms: number) => `4/3/2025, ${5 + (ms % 7)}:0${ms % 10}\u202fPM`;

async function logPdf(name: string, entries: ReviewLogEntry[]) {
  const asked: LogFontName[] = [];
  const project = { ...createProject({ title: 'Tesi X', author: 'Rossi' }), reviewLog: entries };
  const file = path.join(work, `${name}.pdf`);
  writeFileSync(file, await exportReviewLogPdf(project, { loadFont: fontsFromDisk(asked), formatTime, now: 3 }));
  return { file, asked };
}

const pdftool = (tool: string, ...args: string[]) => execFileSync(tool, args, { encoding: 'utf8' });

/** Word boxes of a page as pdftotext finds them, in points. */
function wordBoxes(file: string, page: number): Array<{ word: string; x0: number; y0: number; x1: number; y1: number }> {
  const html = pdftool('pdftotext', '-bbox', '-f', String(page), '-l', String(page), file, '-');
  return [...html.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)].map((m) => ({
    word: m[5], x0: Number(m[1]), y0: Number(m[2]), x1: Number(m[3]), y1: Number(m[4]),
  }));
}

const SCALE = 2;

/** The page as grey pixels, two per point. */
function greyPage(file: string, page: number): { width: number; height: number; pixels: Uint8Array } {
  const stem = path.join(work, `page-${path.basename(file)}-${page}`);
  execFileSync('pdftoppm', ['-gray', '-r', String(72 * SCALE), '-f', String(page), '-l', String(page), '-singlefile', file, stem]);
  const data = readFileSync(`${stem}.pgm`);
  const header = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(data.subarray(0, 40).toString('latin1'))!;
  return { width: Number(header[1]), height: Number(header[2]), pixels: data.subarray(header[0].length) };
}

function inkIn(page: ReturnType<typeof greyPage>, box: { x0: number; y0: number; x1: number; y1: number }): number {
  let ink = 0;
  for (let y = Math.floor(box.y0 * SCALE); y < Math.ceil(box.y1 * SCALE); y++) {
    for (let x = Math.floor(box.x0 * SCALE); x < Math.ceil(box.x1 * SCALE); x++) if (page.pixels[y * page.width + x] < 192) ink++;
  }
  return ink;
}

describe('the review log PDF', () => {
  const scripts: ReviewLogEntry[] = [
    { at: 1, kind: 'sent', detail: 'Глава 2 — Методология исследования (K7M-2QX-9FD)' },
    { at: 2, kind: 'approved', detail: '第三章 研究方法 — 王教授' },
    { at: 3, kind: 'sent', detail: 'الفصل 3 منهجية البحث (ABC-DEF-GHJ)' },
    { at: 4, kind: 'approved', detail: 'פרק 4 — תוצאות' },
    { at: 5, kind: 'enabled', detail: '' },
  ];
  const long = { at: 6, kind: 'edited-unreviewed', detail: 'Un titolo di capitolo così lungo che non sta su una riga sola '.repeat(3).trim() };
  const many = Array.from({ length: 70 }, (_, i) => ({ at: 10 + i, kind: 'sent', detail: `Capitolo ${i + 1} (AAA-BBB-CCC)` }));
  let mixed: Awaited<ReturnType<typeof logPdf>>;
  let latin: Awaited<ReturnType<typeof logPdf>>;

  beforeAll(async () => {
    mixed = await logPdf('mixed', [...scripts, long, ...many]);
    latin = await logPdf('latin', [long]);
  });

  it('embeds every font it draws with, the CJK fallback only when the log holds CJK', () => {
    const fonts = (file: string) => pdftool('pdffonts', file).split('\n').slice(2).filter(Boolean);
    // The columns end with emb, sub, uni and the object number's two parts.
    expect(fonts(mixed.file).map((line) => line.trim().split(/\s+/).at(-5))).toEqual(['yes', 'yes', 'yes']);
    expect(fonts(mixed.file).some((line) => line.startsWith('DroidSansFallback'))).toBe(true);
    expect(fonts(latin.file).some((line) => line.startsWith('DroidSansFallback'))).toBe(false);
    expect(latin.asked).not.toContain('cjk');
  });

  it('gives every text back, wraps a long entry and continues on further pages', () => {
    const raw = pdftool('pdftotext', mixed.file, '-');
    // The narrow space shares the space's glyph, so it comes back as a space.
    expect(raw).toMatch(/4\/3\/2025, 6:01\sPM/);
    const text = raw.replace(/\s+/g, ' ');
    for (const word of ['Registro della revisione', 'Tesi X — Rossi', 'Методология', '研究方法', '王教授', 'منهجية', 'K7M-2QX-9FD', 'תוצאות', 'Capitolo 70', 'Revisione attivata']) {
      expect(text).toContain(word);
    }
    expect(Number(/Pages:\s+(\d+)/.exec(pdftool('pdfinfo', mixed.file))![1])).toBeGreaterThanOrEqual(2);
    const wrapped = pdftool('pdftotext', '-layout', latin.file, '-').split('\n').filter((line) => line.includes('Un titolo') || line.includes('riga sola'));
    expect(wrapped.length).toBeGreaterThanOrEqual(2);
  });

  it('draws ink for every word, so no glyph was dropped from a font', () => {
    for (const page of [1, 2]) {
      const pixels = greyPage(mixed.file, page);
      const boxes = wordBoxes(mixed.file, page);
      expect(boxes.length).toBeGreaterThan(20);
      const empty = boxes.filter((box) => box.word.trim() && inkIn(pixels, box) === 0).map((box) => box.word);
      expect(empty).toEqual([]);
    }
  });
});

describe('pieces of a mixed line', () => {
  const LATIN = 'latin';
  const CJK = 'cjk';
  const covers = (face: string, cp: number) => (face === LATIN ? cp < 0x2e80 : cp >= 0x2e80);
  const drawn = (line: string) => visualRuns(line, [LATIN, CJK], covers).map((run) => `${run.face}:${run.text}`);

  it.each([
    ['Latin alone', 'Capitolo 3 approvato', ['latin:Capitolo 3 approvato']],
    ['CJK in the fallback font', 'Capitolo 第三章 ok', ['latin:Capitolo ', 'cjk:第三章', 'latin: ok']],
    ['Arabic between Latin words', 'Inviato: الفصل الأول (ABC)', ['latin:Inviato: ', 'latin:الفصل الأول', 'latin: (ABC)']],
    ['a number inside Arabic keeps its order', 'الفصل 12 الثاني', ['latin: الثاني', 'latin:12', 'latin:الفصل ']],
    ['a number after Arabic belongs to it', 'x الفصل 12', ['latin:x ', 'latin:12', 'latin:الفصل ']],
    ['a combining mark stays with its letter', 'é\u0301 ok', ['latin:é\u0301 ok']],
  ])('%s', (_case, line, runs) => {
    expect(drawn(line)).toEqual(runs);
  });

  it('keeps a supplementary-plane character whole in its font', () => {
    expect(fontRuns('a𠀋b', [LATIN, CJK], covers).map((run) => run.text)).toEqual(['a', '𠀋', 'b']);
  });

  it('wraps greedily at spaces and lets a word wider than the line stand alone', () => {
    const width = (text: string) => text.length;
    expect(wrapText('uno due tre quattro', 7, width)).toEqual(['uno due', 'tre', 'quattro']);
    expect(wrapText('a lunghissimaparola b', 5, width)).toEqual(['a', 'lunghissimaparola', 'b']);
    expect(wrapText('  spazi \n  e righe ', 20, width)).toEqual(['spazi e righe']);
  });
});
