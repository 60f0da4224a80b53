// Saving and reopening a 30 MB thesis (100,000 words, 40 images as data URLs): the plain
// save, the sealed save of a protected copy, and the unlock of that copy (PBKDF2 included).
// Two sets of figures: the file routines in Node (its web crypto standing in for the web
// view's, a plain write for the shell's atomic one), and end to end in the desktop app
// (Ctrl+S to the "saved" toast, "Apri" in the unlock dialog to the thesis on screen), which
// needs the built application (SCRIPTOR_BIN, else build/scriptor) and an X display.
// Run from the repository root:
//   dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24" \
//     node -e "import('./web/node_modules/vite/dist/node/index.js').then((v) => v.runnerImport('./bench/thesis-file-bench.ts'))"
import { existsSync } from 'node:fs';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { appBinary, startApp } from '../tests/desktop/harness.mjs';
import { createEnvelope, openEnvelope, sealWithState } from '../web/document/envelope';
import { createProject, newChapter, normalizeProject, type DocNode, type Project } from '../web/document/project';
import { parseProject, serializeProject } from '../web/document/thesisFormat';
import { fillerWords } from './filler.mjs';

const WORDS = 100_000;
const CHAPTERS = 10;
const IMAGES = 40;
const IMAGE_BYTES = 540_000; // about 720 KB of Base64 each
const SAVE_AIM_MS = 1000;
const OPEN_AIM_MS = 1500;
const RUNS = 3;

const fillerText = fillerWords(11);

function paragraph(words: number): DocNode {
  return { type: 'paragraph', attrs: { id: Math.random().toString(36).slice(2, 12) }, content: [{ type: 'text', text: fillerText(words) }] };
}

function imageDataUrl(): string {
  const bytes = new Uint8Array(IMAGE_BYTES);
  for (let i = 0; i < bytes.length; i += 65536) crypto.getRandomValues(bytes.subarray(i, i + 65536));
  return `data:image/jpeg;base64,${Buffer.from(bytes).toString('base64')}`;
}

function bigThesis(): Project {
  const project = createProject({ title: 'Mobilità dolce', author: 'Anna Rossi' });
  const images = Array.from({ length: IMAGES }, (_, i) => ({
    id: `img${i}`, addedAt: 0, name: `figura-${i}.jpg`, src: imageDataUrl(), width: 1600, height: 1200,
    license: 'cc-by', author: '', sourceUrl: '', licenseUrl: '', licenseVerified: false,
  }));
  const perChapter = WORDS / CHAPTERS;
  const chapters = Array.from({ length: CHAPTERS }, (_, c) => {
    const blocks: DocNode[] = [];
    for (let words = 0; words < perChapter; words += 100) blocks.push(paragraph(100));
    for (let i = c * (IMAGES / CHAPTERS); i < (c + 1) * (IMAGES / CHAPTERS); i++) {
      blocks.push({ type: 'figure', attrs: { id: `fig${i}`, imageId: `img${i}`, caption: '' } });
    }
    return newChapter(`Capitolo ${c + 1}`, true, { type: 'doc', content: blocks });
  });
  return { ...project, chapters, images: images as unknown as Project['images'] };
}

async function timed<T>(run: () => Promise<T>): Promise<{ ms: number; value: T }> {
  let best = Number.POSITIVE_INFINITY;
  let value!: T;
  for (let i = 0; i < RUNS; i++) {
    const start = performance.now();
    value = await run();
    best = Math.min(best, performance.now() - start);
  }
  return { ms: best, value };
}

// In-page steps of the desktop figures, each timed with the page's own clock.
const UNTIL = `const until = async (test) => {
    const end = performance.now() + 60000;
    while (!test()) {
      if (performance.now() > end) throw new Error('timed out');
      await new Promise((resolve) => setTimeout(resolve, 2));
    }
  };
  const thesisShown = () => !!document.querySelector('.thesis-body p') && !document.querySelector('[role="dialog"]');`;

/** Ctrl+S on the open thesis (its path is known: no dialog) until the "saved" toast. */
const SAVE_IN_PAGE = `${UNTIL}
  await until(() => !document.querySelector('.toast'));
  const start = performance.now();
  window.dispatchEvent(new KeyboardEvent('keydown', { key: 's', ctrlKey: true, bubbles: true, cancelable: true }));
  await until(() => !!document.querySelector('.toast-ok'));
  return performance.now() - start;`;

/** A click on the recent entry args[0] until the thesis is on screen. */
const OPEN_RECENT_IN_PAGE = `${UNTIL}
  await until(() => [...document.querySelectorAll('.recent-entry')].some((b) => b.title === args[0]));
  const start = performance.now();
  [...document.querySelectorAll('.recent-entry')].find((b) => b.title === args[0]).click();
  await until(thesisShown);
  return performance.now() - start;`;

/** Opens the protected recent entry args[0], types the password args[1], then "Apri" until the thesis is on screen. */
const UNLOCK_RECENT_IN_PAGE = `${UNTIL}
  await until(() => [...document.querySelectorAll('.recent-entry')].some((b) => b.title === args[0]));
  [...document.querySelectorAll('.recent-entry')].find((b) => b.title === args[0]).click();
  await until(() => !!document.querySelector('[role="dialog"] input[type="password"]'));
  const input = document.querySelector('[role="dialog"] input[type="password"]');
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, args[1]);
  input.dispatchEvent(new Event('input', { bubbles: true }));
  const open = document.querySelector('[role="dialog"] .button.primary');
  await until(() => !open.disabled);
  const start = performance.now();
  open.click();
  await until(thesisShown);
  return performance.now() - start;`;

type App = Awaited<ReturnType<typeof startApp>>;

/** Back to the start screen with the given recent files, as after a restart. */
async function restartPage(app: App, recent: string[]): Promise<void> {
  const entries = recent.map((file) => ({ path: file, title: path.basename(file), openedAt: Date.now() }));
  await app.run("localStorage.setItem('scriptor.recent', args[0]); setTimeout(() => location.reload(), 0);", JSON.stringify(entries));
  const ready = await app.waitFor(() => app.run('return !!document.querySelector(".start-screen");').catch(() => false), 30000);
  if (!ready) throw new Error('the start screen did not come back');
}

async function desktopFigures(file: string, sealedFile: string, password: string) {
  const app = await startApp();
  try {
    await restartPage(app, [file, sealedFile]);
    const open = await app.run(OPEN_RECENT_IN_PAGE, file);
    const saves: number[] = [];
    for (let i = 0; i < RUNS; i++) saves.push(await app.run(SAVE_IN_PAGE));
    await restartPage(app, [file, sealedFile]);
    const unlock = await app.run(UNLOCK_RECENT_IN_PAGE, sealedFile, password);
    const sealedSaves: number[] = [];
    for (let i = 0; i < RUNS; i++) sealedSaves.push(await app.run(SAVE_IN_PAGE));
    if (!(await readFile(sealedFile, 'utf8')).startsWith('{"scriptor":"encrypted"')) throw new Error('the protected copy was saved in clear');
    return { open, save: Math.min(...saves), unlock, sealedSave: Math.min(...sealedSaves) };
  } finally {
    await app.close();
  }
}

const dir = await mkdtemp(path.join(tmpdir(), 'scriptor-bench-'));
try {
  const project = bigThesis();
  const file = path.join(dir, 'tesi.scriptor');
  const sealedFile = path.join(dir, 'tesi-protetta.scriptor');
  const password = 'una password lunga';
  const { state } = await createEnvelope('', password, 'AAAAA-BBBBB');

  const plainSave = await timed(async () => {
    const text = serializeProject(project);
    await writeFile(file, text);
    return text.length;
  });
  const sealedSave = await timed(async () => {
    const text = await sealWithState(serializeProject(project), state);
    await writeFile(sealedFile, text);
    return text.length;
  });
  const plainOpen = await timed(async () => normalizeProject(parseProject(await readFile(file, 'utf8'))));
  const unlock = await timed(async () => {
    const { plaintext } = await openEnvelope(await readFile(sealedFile, 'utf8'), password, 'password');
    return normalizeProject(parseProject(plaintext));
  });
  if (unlock.value.chapters.length !== CHAPTERS || unlock.value.images.length !== IMAGES) throw new Error('the reopened thesis differs');

  const mb = (chars: number) => (chars / 1e6).toFixed(1);
  const line = (label: string, ms: number, aim: number) =>
    console.log(`${label.padEnd(28)} ${ms.toFixed(0).padStart(6)} ms   ${(ms / aim).toFixed(2)} × aim (${aim} ms)`);
  console.log(`thesis: ${WORDS} words, ${IMAGES} images, file ${mb(plainSave.value)} MB, sealed ${mb(sealedSave.value)} MB (best of ${RUNS})`);
  line('save (serialise + write)', plainSave.ms, SAVE_AIM_MS);
  line('save protected (+ seal)', sealedSave.ms, SAVE_AIM_MS);
  line('open (read + parse)', plainOpen.ms, OPEN_AIM_MS);
  line('unlock protected (+ PBKDF2)', unlock.ms, OPEN_AIM_MS);

  if (!process.env.DISPLAY || !existsSync(appBinary)) {
    console.log(`desktop app: skipped (needs ${appBinary} and an X display)`);
  } else {
    const desktop = await desktopFigures(file, sealedFile, password);
    console.log('desktop app, end to end (open and unlock: one run; saves: best of ' + RUNS + ')');
    line('open from the recent list', desktop.open, OPEN_AIM_MS);
    line('save (Ctrl+S to toast)', desktop.save, SAVE_AIM_MS);
    line('unlock ("Apri" to thesis)', desktop.unlock, OPEN_AIM_MS);
    line('save protected', desktop.sealedSave, SAVE_AIM_MS);
  }
} finally {
  await rm(dir, { recursive: true, force: true });
}
