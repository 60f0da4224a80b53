// Many footnotes in one chapter, in the real WebKitGTK window: the time from launch until the
// chapter's last word and its last note show, for 500, 1,000 and 2,000 notes in a 20,000-word
// chapter, against the same chapter without notes in the same run; then typing into the chapter
// with 500 notes beside a bare WebKitGTK window holding the same text.
// Needs the built application and bench_bare_webview (SCRIPTOR_BUILD_DIR, default build/) and
// an X display. Run from the repository root:
//   bench/desktop.sh footnotes-desktop-bench.mjs
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startApp } from '../tests/desktop/harness.mjs';
import { chapter, chapterPage, latencyFigures, thesis } from './typing-scenarios.mjs';
import { typingPasses, windowLaunches } from './typing-window.mjs';

const WORDS = 20_000;
const NOTE_COUNTS = [500, 1000, 2000];
const TYPING_NOTES = 500;
const SHOWN_AIM_MS = 2000;
const OPEN_LIMIT_MS = 180_000;

/** Milliseconds from the launch until the last paragraph's last words and every note's field are on the page. */
async function timeToLastWord(folder, notes) {
  const content = chapter('Annotato', WORDS, notes);
  // The last paragraph's last piece of text, which a note chip may follow.
  const last = content.content.content.at(-1).content.filter((node) => node.type === 'text').at(-1).text.trim();
  const file = path.join(folder, `note-${notes}.scriptor`);
  await writeFile(file, thesis('Note', [content]));
  const app = await startApp({ args: [file] });
  try {
    const shown = await app.waitFor(() => app.run(`
      const paragraphs = document.querySelectorAll('.thesis-body > p');
      return !!paragraphs[paragraphs.length - 1]?.textContent.includes(args[0]) && document.querySelectorAll('.page-note').length === args[1];`, last, notes), OPEN_LIMIT_MS);
    if (!shown) throw new Error(`the chapter with ${notes} notes did not show within ${OPEN_LIMIT_MS} ms`);
    return performance.now() - app.launchedAt;
  } finally {
    await app.close();
  }
}

const folder = await mkdtemp(path.join(tmpdir(), 'scriptor-notes-'));
try {
  const bare = await timeToLastWord(folder, 0);
  console.log(`time to a ${WORDS.toLocaleString('en')}-word chapter's last word in the WebKitGTK window, against the chapter without notes (${bare.toFixed(0)} ms)`);
  let perNoteAtFirst;
  for (const notes of NOTE_COUNTS) {
    const ms = await timeToLastWord(folder, notes);
    const perNote = (ms - bare) / notes;
    perNoteAtFirst ??= perNote;
    console.log(
      `  ${String(notes).padStart(5)} notes  ${ms.toFixed(0).padStart(6)} ms, ${(ms - bare).toFixed(0).padStart(5)} ms for the notes,` +
        ` x${(ms / bare).toFixed(2)} of no notes; ${perNote.toFixed(2)} ms a note, x${(perNote / perNoteAtFirst).toFixed(2)} of the cost` +
        ` a note at ${NOTE_COUNTS[0]} (aim: 2000 notes within ${SHOWN_AIM_MS} ms, cost a note flat)`,
    );
  }

  const text = thesis('Note', [chapter('Annotato', WORDS, TYPING_NOTES)]);
  const [file, page] = [path.join(folder, 'typing.scriptor'), path.join(folder, 'typing.html')];
  await writeFile(file, text);
  await writeFile(page, chapterPage(text));
  const launches = windowLaunches(file, page);
  const app = await typingPasses(await mkdtemp(path.join(folder, 'app-')), launches.scriptor);
  const plain = await typingPasses(await mkdtemp(path.join(folder, 'bare-')), launches.bare);
  console.log(`keystroke-to-frame latency with ${TYPING_NOTES} notes, WebKitGTK window against a bare one`);
  for (const [i, pass] of ['first pass', 'settled pass'].entries()) {
    const [a, b] = [latencyFigures(app[i]), latencyFigures(plain[i])];
    console.log(`  ${pass.padEnd(13)} p95 ${a.p95.toFixed(1).padStart(6)} / ${b.p95.toFixed(1).padStart(6)} ms  ratio x${(a.p95 / b.p95).toFixed(2)} (aim <= x1.20; ${a.n} keys)`);
  }
} finally {
  await rm(folder, { recursive: true, force: true });
}
