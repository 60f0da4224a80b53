// Saving and reopening a 30 MB thesis (100,000 words, 40 images as data URLs): the plain
// save, the sealed save of a protected copy, and the unlock of that copy (PBKDF2 included).
// Run from the repository root:
//   node -e "import('./web/node_modules/vite/dist/node/index.js').then((v) => v.runnerImport('./bench/thesis-file-bench.ts'))"
// Node's web crypto stands in for the web view's; the file write is a plain write to a
// temporary file here, where the shell writes it atomically.
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { createEnvelope, openEnvelope, sealWithState } from '../web/document/envelope';
import { createProject, newChapter, normalizeProject, type DocNode, type Project } from '../web/document/project';
import { parseProject, serializeProject } from '../web/document/thesisFormat';

const WORDS = 100_000;
const CHAPTERS = 10;
const IMAGES = 40;
const IMAGE_BYTES = 540_000; // about 720 KB of Base64 each
const SAVE_AIM_MS = 1000;
const OPEN_AIM_MS = 1500;
const RUNS = 3;

let seed = 11;
const random = () => (seed = (seed * 1103515245 + 12345) & 0x7fffffff) / 0x7fffffff;
const VOCABULARY = 'la mobilità dolce nelle città europee ha cambiato il rapporto tra spazio pubblico e politiche urbane'.split(' ');

function paragraph(words: number): DocNode {
  const text = Array.from({ length: words }, () => VOCABULARY[Math.floor(random() * VOCABULARY.length)]).join(' ');
  return { type: 'paragraph', attrs: { id: Math.random().toString(36).slice(2, 12) }, content: [{ type: 'text', text }] };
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
} finally {
  await rm(dir, { recursive: true, force: true });
}
