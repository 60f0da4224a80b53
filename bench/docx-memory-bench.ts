// Peak memory of the page process (VmHWM of the WebKitWebProcess, read from /proc) while the
// real window exports the thesis to Word, beside the plain-text export of the same thesis in the
// same run: the generated 300-page thesis, and a long thesis of 2,000-paragraph chapters (40 by
// default, about 40 MB of text). The peak is taken from the click on the card until the save
// dialog opens, after the process's high-water mark was reset with the thesis open and idle;
// an export whose peak passes the guard is stopped there. Run from the repository root (the
// argument is the long thesis's number of chapters, to measure small first):
//   bench/desktop.sh docx-memory-bench.ts [40]
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { Chapter, DocNode, Project } from '../web/document/project';
import { createProject } from '../web/document/newProject';
import { serializeProject } from '../web/document/thesisFormat';
import { startApp } from '../tests/desktop/harness.mjs';
import { fillerWords } from './filler.mjs';
import { generatedThesis } from './generated-thesis';

const LONG_CHAPTERS = Number(process.argv[2] ?? 40);
const PARAGRAPHS = 2000;
const GUARD_BYTES = 4 * 1024 ** 3;
const AIM = { pagesAboveIdle: 400 * 1024 ** 2, longPeak: 1.5 * 1024 ** 3 };
const EXPORT_LIMIT_MS = 15 * 60_000;
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const mb = (bytes: number) => `${(bytes / 1024 ** 2).toFixed(0)} MB`;

/** Chapters of 2,000 paragraphs of 55 words, a heading every 20 and a footnote every 10. */
function longThesis(chapters: number): Project {
  const words = fillerWords(11);
  let next = 0;
  const id = () => `m${(next++).toString(36).padStart(9, '0')}`;
  const chapter = (c: number): Chapter => {
    const blocks: DocNode[] = [];
    for (let i = 0; i < PARAGRAPHS; i++) {
      if (i % 20 === 0) blocks.push({ type: 'heading', attrs: { id: id(), level: 2 }, content: [{ type: 'text', text: words(4) }] });
      const inline: DocNode[] = [{ type: 'text', text: words(55) }];
      if (i % 10 === 0) inline.push({ type: 'footnote', attrs: { id: id(), text: words(12) } });
      blocks.push({ type: 'paragraph', attrs: { id: id() }, content: inline });
    }
    return { id: `c${c}`, title: `Capitolo ${c + 1}`, numbered: true, content: { type: 'doc', content: blocks } };
  };
  return { ...createProject({ title: 'Tesi lunga' }), chapters: Array.from({ length: chapters }, (_, c) => chapter(c)) };
}

const status = (pid: number, field: string): number => {
  const found = new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
  return found ? Number(found[1]) * 1024 : 0;
};

/** The web process under the application's process. */
function webProcessOf(appPid: number): number {
  const parentOf = (pid: number) => Number(/^PPid:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1] ?? 0);
  for (const entry of readdirSync('/proc')) {
    const pid = Number(entry);
    if (!pid) continue;
    try {
      if (!readFileSync(`/proc/${pid}/comm`, 'utf8').startsWith('WebKitWebProces')) continue;
      for (let up = parentOf(pid); up > 1; up = parentOf(up)) if (up === appPid) return pid;
    } catch {
      // the process ended while it was read
    }
  }
  throw new Error('no web process under the application');
}

/** The names of the X windows on the screen, which a save dialog adds to. */
const windowNames = (): string[] =>
  execFileSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8' }).split('\n').filter((line) => /"[^"]+"/.test(line) && !line.includes('(has no name)'));

interface Peak { idle: number; peak: number; ms: number; stopped: boolean }

/** One export of the thesis to `card`'s format in a fresh window, from the click until its save dialog. */
async function exportPeak(folder: string, project: Project, card: string): Promise<Peak> {
  const file = path.join(folder, 'banco.scriptor');
  writeFileSync(file, serializeProject(project));
  const app = await startApp({ args: [file] });
  try {
    const opened = await app.waitFor(() => app.run("return !!document.querySelector('.thesis-body p');"), 120_000);
    if (!opened) throw new Error('the thesis did not open');
    const web = webProcessOf(await app.pid());
    await sleep(3000);
    const idle = status(web, 'VmRSS');
    writeFileSync(`/proc/${web}/clear_refs`, '5'); // resets VmHWM to the present size
    const before = windowNames().length;
    await app.run("window.dispatchEvent(new KeyboardEvent('keydown', { key: 'e', ctrlKey: true, bubbles: true }));");
    const clicked = await app.waitFor(() => app.run(`
      const card = [...document.querySelectorAll('.export-card')].find((b) => b.textContent.includes(args[0]));
      if (!card || card.disabled) return false;
      card.click();
      return true;`, card), 10_000);
    if (!clicked) throw new Error(`no ${card} card`);
    const start = performance.now();
    for (;;) {
      const peak = status(web, 'VmHWM');
      if (peak > GUARD_BYTES) return { idle, peak, ms: performance.now() - start, stopped: true };
      if (windowNames().length > before) return { idle, peak, ms: performance.now() - start, stopped: false };
      if (performance.now() - start > EXPORT_LIMIT_MS) throw new Error(`the ${card} export did not finish`);
      await sleep(200);
    }
  } finally {
    await app.close();
  }
}

const folder = await mkdtemp(path.join(tmpdir(), 'scriptor-docx-memory-'));
try {
  const theses: [string, () => Project, number][] = [
    ['300-page thesis', () => generatedThesis(), AIM.pagesAboveIdle],
    [`${LONG_CHAPTERS} chapters × ${PARAGRAPHS} paragraphs`, () => longThesis(LONG_CHAPTERS), AIM.longPeak],
  ];
  console.log('peak memory of the WebKitGTK page process while exporting, Word against plain text');
  for (const [name, make, aim] of theses) {
    const project = make();
    const text = await exportPeak(folder, project, 'Solo testo (.txt)');
    const word = await exportPeak(folder, project, 'Word (.docx)');
    const aimText = aim === AIM.pagesAboveIdle ? `aim <= ${mb(aim)} above idle` : `aim peak <= ${mb(aim)}`;
    console.log(
      `  ${name.padEnd(34)} Word ${mb(word.peak)} (${mb(word.peak - word.idle)} above idle, ${(word.ms / 1000).toFixed(1)} s)` +
        ` / text ${mb(text.peak)} (${mb(text.peak - text.idle)} above idle):` +
        ` x${(word.peak / text.peak).toFixed(2)} peak, x${((word.peak - word.idle) / Math.max(1, text.peak - text.idle)).toFixed(2)} above idle;` +
        ` ${aimText}${word.stopped ? `; STOPPED past ${mb(GUARD_BYTES)}` : ''}`,
    );
  }
} finally {
  await rm(folder, { recursive: true, force: true });
}
