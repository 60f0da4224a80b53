// Where our layout of the benchmark's files parts from LibreOffice's, line by line: run over the
// files `SCRIPTOR_KEEP_BENCH_FILES=1 bench/docx-layout.sh` keeps (node bench/docx-layout/lines.mjs
// DIR [names]). Per document it lays each Word file out as the estimator does and sets every
// paragraph of ours beside the same text in LibreOffice's PDF: how many take as many lines there,
// how many fewer in ours (and of those, how many hold a justified line Word squeezes past its
// room, which LibreOffice 7.4 breaks instead), how many more; the height of our body lines beside
// the pitch LibreOffice draws them at; and how many notes LibreOffice leaves to the page after
// their reference's.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = path.resolve(here, '../../web');
const { runnerImport } = await import(path.join(webDir, 'node_modules/vite/dist/node/index.js'));
const load = async (file) => (await runnerImport(path.join(webDir, file), { configFile: false, logLevel: 'warn' })).module;
const { layOutPass } = await load('pagination/layout.ts');
const { FONT_TABLES } = await load('pagination/metrics/fontTables.ts');
const { createTableMeasurer } = await load('pagination/metrics/tableMeasurer.ts');
const { readPackageModel } = await load('pagination/model/readModel.ts');

const [dir, ...names] = process.argv.slice(2);
if (!dir) throw new Error('usage: node bench/docx-layout/lines.mjs DIR [names]: DIR is a folder the benchmark kept');
const TOLERANCE = 0.01;
const squash = (text) => text.replace(/\s+/g, '');

/** Our paragraphs in reading order, each with its lines: text, and how far past its room the line's text reaches. */
async function ourParagraphs(file) {
  const model = await readPackageModel(new Uint8Array(readFileSync(file)), { guess: true });
  const measurer = createTableMeasurer(FONT_TABLES);
  const first = layOutPass(model, { measurer, guess: true });
  const { pages } = layOutPass(model, { measurer, guess: true, previous: first });
  const paragraphs = new Map();
  for (const page of pages) {
    const lines = page.body.filter((entry) => entry.kind === 'line');
    const left = Math.min(...lines.map((line) => line.x));
    for (const line of lines) {
      if (!paragraphs.has(line.block)) paragraphs.set(line.block, []);
      paragraphs.get(line.block).push({ text: line.text, over: line.x - left + line.textWidth - line.width, height: line.height });
    }
  }
  return [...paragraphs.values()];
}

/** LibreOffice's lines in reading order, squashed: a line ends where the next word starts left of it or well below it. */
function theirLines(pdf) {
  const xml = execFileSync('pdftotext', ['-bbox', pdf, '-'], { encoding: 'utf8', maxBuffer: 256 << 20 });
  const lines = [];
  const pitches = new Map();
  let current = '';
  let last;
  for (const match of xml.matchAll(/<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)) {
    if (match[0].startsWith('<page')) {
      if (current) lines.push(current);
      current = '';
      last = undefined;
      continue;
    }
    const [x0, y0, x1, y1] = match.slice(1, 5).map(Number);
    if (last && (x0 < last.x1 - 1 || y0 > last.y1 + 4)) {
      lines.push(current);
      current = '';
      const pitch = Math.round((y0 - last.y0) * 10) / 10;
      if (y0 > last.y0) pitches.set(pitch, (pitches.get(pitch) ?? 0) + 1);
    }
    current += squash(match[5].replace(/&amp;/g, '&').replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"'));
    // A raised note number neither starts a line nor says where its line stands.
    const raised = last && y1 - y0 < 0.75 * (last.y1 - last.y0);
    last = raised ? { ...last, x1 } : { x1, y0, y1 };
  }
  if (current) lines.push(current);
  return { lines, pitches };
}

/**
 * The lines to look for a paragraph at, nearest to where the paragraph before ended first: the
 * corpus repeats its phrases, so a paragraph is looked for within a few pages, and further only
 * after several in a row were not found there.
 */
function* around(from, length, far) {
  for (let step = 0; step < (far ? length : 300); step++) {
    if (from + step < length) yield from + step;
    if (step > 0 && (far || step <= 100) && from - step >= 0) yield from - step;
  }
}

/** How many of their lines the paragraph's text takes, near line `from`; lines of other text between (page furniture, notes) are passed over. */
function theirCount(text, lines, from, far) {
  for (const start of around(from, lines.length, far)) {
    const opening = lines[start];
    if (!opening || opening.length < Math.min(text.length, 12) || !text.startsWith(opening)) continue;
    let at = 0;
    let count = 0;
    let passed = 0;
    let i = start;
    for (; i < lines.length && at < text.length && passed <= 60; i++) {
      // A short line of other text may happen to begin the rest: only the paragraph's last line may be short.
      const fits = text.startsWith(lines[i], at) && (lines[i].length >= 8 || at + lines[i].length === text.length);
      if (fits) {
        at += lines[i].length;
        count++;
        passed = 0;
      } else passed++;
    }
    if (at === text.length) return { count, next: i };
  }
  return undefined;
}

/**
 * How many notes LibreOffice sets on the page after the one their reference is on (Word moves the
 * reference's line along, or splits the note): a raised number shows once on a page and once on
 * the next, where it would show twice, reference and note, on one page.
 */
function notesMovedOn(pdf) {
  const xml = execFileSync('pdftotext', ['-bbox', pdf, '-'], { encoding: 'utf8', maxBuffer: 256 << 20 });
  const pages = xml.split('<page ').slice(1).map((page) => {
    const words = [...page.matchAll(/<word xMin="[\d.]+" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)<\/word>/g)]
      .map((m) => ({ height: Number(m[2]) - Number(m[1]), text: m[3] }));
    const heights = words.map((w) => w.height).sort((a, b) => a - b);
    const usual = heights[Math.floor(heights.length / 2)] ?? 0;
    const numbers = new Map();
    for (const word of words) {
      const number = /(\d+)$/.exec(word.text)?.[1];
      if (number && word.height < 0.7 * usual) numbers.set(number, (numbers.get(number) ?? 0) + 1);
    }
    return numbers;
  });
  return pages.reduce((sum, numbers, i) => sum + [...numbers].filter(([n, count]) => count === 1 && pages[i + 1]?.get(n) === 1).length, 0);
}

const mostCommon = (counts, low, high) => [...counts].filter(([value]) => value > low && value < high).sort((a, b) => b[1] - a[1])[0]?.[0];

const documents = readdirSync(dir).filter((file) => file.endsWith('.docx')).map((file) => file.slice(0, -5))
  .filter((name) => !names.length || names.includes(name));
console.log(['document', 'paragraphs', 'same lines', 'fewer in ours', 'of them squeezed by Word', 'more in ours', 'not found', 'our body line', 'their pitch', 'notes they set a page after the reference'].join(' | '));
for (const name of documents) {
  const ours = await ourParagraphs(path.join(dir, `${name}.docx`));
  const theirs = theirLines(path.join(dir, `${name}.pdf`));
  const tally = { same: 0, fewer: 0, squeezed: 0, more: 0, missing: 0 };
  let from = 0;
  let missedInARow = 5;
  const heights = new Map();
  for (const lines of ours) {
    const text = squash(lines.map((line) => line.text).join(''));
    for (const line of lines) heights.set(Math.round(line.height * 100) / 100, (heights.get(Math.round(line.height * 100) / 100) ?? 0) + 1);
    if (text.length < 30) continue;
    const found = theirCount(text, theirs.lines, from, missedInARow >= 5);
    if (!found) {
      tally.missing++;
      missedInARow++;
      continue;
    }
    missedInARow = 0;
    from = found.next;
    if (found.count === lines.length) tally.same++;
    else if (found.count > lines.length) {
      tally.fewer++;
      if (lines.some((line) => line.over > TOLERANCE)) tally.squeezed++;
    } else tally.more++;
  }
  const bodyLine = mostCommon(heights, 0, 100);
  const pitch = mostCommon(theirs.pitches, bodyLine * 0.8, bodyLine * 1.2);
  const row = [name, tally.same + tally.fewer + tally.more, tally.same, tally.fewer, tally.squeezed, tally.more, tally.missing, bodyLine?.toFixed(2), pitch?.toFixed(1)];
  console.log([...row, notesMovedOn(path.join(dir, `${name}.pdf`))].join(' | '));
}
