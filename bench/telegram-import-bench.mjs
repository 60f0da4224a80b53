// "Importa tutti" in the real window, through the loopback Telegram fake, of 60 saved messages
// (20 notes, 20 links, then 20 JPEG photos of about 2 MB): the time a photo takes against
// addImageFile called in the same page on the same bytes in the same run, and the longest gap
// between two frames while the import runs. Then the same photos by hand, step by step (the
// shell's download, the page's reading of the file through the asset protocol, addImageFile),
// with the fake's own share of the download, to say what a photo's time goes to. Needs the built application and an X display.
// Run from the repository root: bench/desktop.sh telegram-import-bench.mjs
import { execFileSync, spawn } from 'node:child_process';
import crypto from 'node:crypto';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { createInterface } from 'node:readline';
import path from 'node:path';
import { repoRoot, startApp } from '../tests/desktop/harness.mjs';
import { igeEncrypt } from '../tests/fakes/telegram/crypto.mjs';
import { bundleForPage } from '../web/tests/browser/page-bundle.mjs';

const NOTES = 20;
const LINKS = 20;
const PHOTOS = 20;
const RATIO_AIM = 1.5;
const GAP_AIM_MS = 100;
const IMPORT_LIMIT_MS = 600_000;

/** PHOTOS JPEGs of about 2 MB, each a shifted copy of one noisy picture. */
async function makePhotos(folder) {
  const base = path.join(folder, 'base.ppm');
  execFileSync('convert', ['-size', '2400x1800', '-seed', '7', 'plasma:', '-attenuate', '0.4', '+noise', 'Gaussian', base]);
  const photos = [];
  for (let i = 0; i < PHOTOS; i++) {
    const file = path.join(folder, `foto-${i}.jpg`);
    execFileSync('convert', [base, '-roll', `+${i * 97}+${i * 53}`, '-quality', '90', file]);
    photos.push((await readFile(file)).toString('base64'));
  }
  return photos;
}

/** The fake data centres, their table for the shell, and a function sending them a set-up line. */
async function startTelegram(folder) {
  const server = spawn('node', [path.join(repoRoot, 'tests/fakes/telegram/server.mjs'), '--dcs', '2'], { stdio: ['pipe', 'pipe', 'inherit'] });
  const answers = createInterface({ input: server.stdout });
  const next = () => new Promise((resolve) => answers.once('line', (line) => resolve(JSON.parse(line))));
  const table = path.join(folder, 'servers.json');
  await writeFile(table, JSON.stringify(await next()));
  const command = (line) => {
    const answer = next();
    server.stdin.write(`${JSON.stringify(line)}\n`);
    return answer;
  };
  return { server, table, command };
}

// Each frame's time, with the counts of resources and images whenever they change.
const PROBE = `
  window.__frames = [];
  window.__counts = [];
  const count = (label) => [...document.querySelectorAll('.menu-item')]
    .find((b) => b.querySelector('.menu-item-label')?.textContent === label)?.querySelector('.menu-item-count')?.textContent ?? '0';
  let last = '';
  const tick = (time) => {
    window.__frames.push(time);
    const now = [count('Risorse e link'), count('Immagini')];
    if (now.join() !== last) {
      last = now.join();
      window.__counts.push({ time, resources: Number(now[0]), images: Number(now[1]) });
    }
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);`;

function signIn(app) {
  const click = (label) => app.waitFor(() => app.run(`
    const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === args[0] && !b.disabled);
    button?.click();
    return !!button;`, label), 20_000);
  const type = (selector, value) => app.run(`const input = document.querySelector(args[0]);
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, args[1]);
    input.dispatchEvent(new Event('input', { bubbles: true }));`, selector, value);
  const shows = (text) => app.waitFor(() => app.run('return document.body.innerText.includes(args[0]);', text), 20_000);
  const steps = [
    () => click('Telegram e WhatsApp'), () => click('Collega Telegram'),
    () => type('.telegram-account input[type="tel"]', '+39 222 0000').then(() => true), () => click('Ricevi il codice'),
    () => shows('Codice ricevuto su Telegram'),
    () => type('.telegram-account input[autocomplete="one-time-code"]', '12345').then(() => true), () => click('Accedi'),
    () => shows('Suggerimento: gatto'),
    () => type('.telegram-account input[type="password"]', 'segreto ').then(() => true), () => click('Accedi'),
    () => shows('Collegato come Bea.'), () => click(`Ricevuti (${NOTES + LINKS + PHOTOS})`),
  ];
  return steps.reduce((done, step, i) => done.then(async () => {
    if (!(await step())) throw new Error(`sign-in step ${i} failed`);
  }), Promise.resolve());
}

/** Milliseconds a photo took in "Importa tutti", and the longest frame gap during it. */
async function importAll(app) {
  await app.run(PROBE);
  const start = await app.run(`
    const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Importa tutti' && !b.disabled);
    button.click();
    return performance.now();`);
  const done = await app.waitFor(() => app.run("return (document.querySelector('.toast')?.innerText ?? '').includes('importati');"), IMPORT_LIMIT_MS);
  if (!done) throw new Error(`"Importa tutti" did not end within ${IMPORT_LIMIT_MS} ms`);
  const { end, frames, counts, toast } = await app.run(`return { end: performance.now(), frames: window.__frames,
    counts: window.__counts, toast: document.querySelector('.toast').innerText };`);
  const inWindow = frames.filter((t) => t >= start && t <= end);
  const gaps = inWindow.slice(1).map((t, i) => t - inWindow[i]);
  // The photos come last: from the frame that shows the last link to the one that shows the last photo.
  const linksIn = counts.find((c) => c.resources >= LINKS)?.time;
  const photosIn = counts.find((c) => c.images >= PHOTOS)?.time;
  if (linksIn === undefined || photosIn === undefined) throw new Error(`not everything arrived: ${toast}`);
  return { perPhoto: (photosIn - linksIn) / PHOTOS, longestGap: Math.max(0, ...gaps), seconds: (end - start) / 1000, toast };
}

/**
 * Each photo by hand in the same page, in the import's steps: the shell's download, the page's
 * reading of the file through the asset protocol, and addImageFile on a thesis of its own (the
 * baseline). Milliseconds a photo for each step.
 */
async function stepsPerPhoto(app) {
  await app.run(`${await bundleForPage('../bench/telegram-image-page.ts', 'ScriptorImageBench')}
    const { useAppStore, createProject } = ScriptorImageBench;
    useAppStore.getState().load(createProject({ title: 'Banco' }), null);
    window.ScriptorImageBench = ScriptorImageBench;`);
  const STEPS = ['download', 'read', 'add'];
  const total = Object.fromEntries(STEPS.map((step) => [step, 0]));
  const bounds = [];
  for (let i = 0; i < PHOTOS; i++) {
    const times = await app.run(`const { addImageFile } = window.ScriptorImageBench;
      const shell = window.__SCRIPTOR__;
      const times = [performance.now()];
      const { path, name } = await shell.invoke('tg_download', { apiId: 12345, messageId: args[0] });
      times.push(performance.now());
      const bytes = new Uint8Array(await (await fetch('scriptor-asset://localhost/' + encodeURIComponent(path))).arrayBuffer());
      times.push(performance.now());
      await addImageFile(name, bytes, 'image/jpeg');
      return [...times, performance.now()];`, NOTES + LINKS + i + 1);
    STEPS.forEach((step, s) => { total[step] += (times[s + 1] - times[s]) / PHOTOS; });
    bounds.push(times);
  }
  // The longest frame gap ending within each step (the probe of the import still runs).
  const frames = await app.run('return window.__frames;');
  const longest = Object.fromEntries(STEPS.map((step) => [step, 0]));
  for (let f = 1; f < frames.length; f++) {
    const times = bounds.find((t) => frames[f] > t[0] && frames[f] <= t[STEPS.length]);
    if (!times) continue;
    const step = STEPS[times.findIndex((t) => frames[f] <= t) - 1];
    longest[step] = Math.max(longest[step], frames[f] - frames[f - 1]);
  }
  return { total, longest };
}

/** Milliseconds the fake itself spends encrypting one photo's bytes for the wire, here in this process. */
function fakeEncryptionPerPhoto(photos) {
  const [key, iv] = [crypto.randomBytes(32), crypto.randomBytes(32)];
  // Padded to whole blocks, as every packet on the wire is.
  const padded = photos.map((photo) => {
    const bytes = Buffer.from(photo, 'base64');
    return Buffer.concat([bytes, Buffer.alloc((16 - (bytes.length % 16)) % 16)]);
  });
  const start = performance.now();
  for (const bytes of padded) igeEncrypt(bytes, key, iv);
  return (performance.now() - start) / photos.length;
}

const folder = await mkdtemp(path.join(tmpdir(), 'scriptor-telegram-bench-'));
const telegram = await startTelegram(folder);
try {
  const photos = await makePhotos(folder);
  await telegram.command({ saved: { notes: NOTES, links: LINKS, photos: PHOTOS } });
  for (const [i, base64] of photos.entries()) await telegram.command({ content: { message: NOTES + LINKS + i + 1, base64 } });
  const megabytes = photos.reduce((sum, p) => sum + (p.length * 3) / 4, 0) / PHOTOS / 2 ** 20;
  const app = await startApp({
    env: { SCRIPTOR_TEST_TELEGRAM_SERVERS: telegram.table },
    args: (dirs) => [path.join(dirs.root, 'banco.scriptor')],
    setup: async (dirs) => {
      await writeFile(path.join(dirs.root, 'banco.scriptor'), JSON.stringify({
        format: 'scriptor', version: 1, id: 'tesitg0001', meta: { title: 'Banco', qrCodes: 'off' },
        chapters: [{ id: 'captg00001', title: 'Metodo', numbered: true, content: { type: 'doc', content: [
          { type: 'paragraph', content: [{ type: 'text', text: 'Il metodo in una frase.' }] },
        ] } }],
      }));
      await mkdir(dirs.appData, { recursive: true });
      await writeFile(path.join(dirs.appData, 'settings.json'), JSON.stringify({
        spellcheck: 'off', telegramApiId: '12345', telegramApiHash: '0123456789abcdef0123456789abcdef',
      }));
    },
  });
  try {
    if (!(await app.waitFor(() => app.run("return document.body.innerText.includes('Il metodo in una frase.');"), 20_000))) throw new Error('the thesis did not open');
    await signIn(app);
    const run = await importAll(app);
    const { total: steps, longest } = await stepsPerPhoto(app);
    const direct = steps.add;
    const fake = fakeEncryptionPerPhoto(photos);
    console.log(`"Importa tutti" of ${NOTES} notes, ${LINKS} links and ${PHOTOS} photos of ${megabytes.toFixed(1)} MB through the Telegram fake, in the WebKitGTK window (${run.seconds.toFixed(1)} s: ${run.toast})`);
    console.log(`  a photo ${run.perPhoto.toFixed(0)} ms against addImageFile on the same bytes ${direct.toFixed(0)} ms: x${(run.perPhoto / direct).toFixed(2)} (aim <= x${RATIO_AIM.toFixed(2)})`);
    console.log(`  the same photo by hand, step by step: download ${steps.download.toFixed(0)} ms, reading the file ${steps.read.toFixed(0)} ms,` +
      ` addImageFile ${steps.add.toFixed(0)} ms; longest frame gap in each` +
      ` ${longest.download.toFixed(0)} / ${longest.read.toFixed(0)} / ${longest.add.toFixed(0)} ms`);
    console.log(`  of the download, the fake's own encryption of a photo for the wire ${fake.toFixed(0)} ms; without it a photo` +
      ` x${((run.perPhoto - fake) / direct).toFixed(2)} of addImageFile`);
    console.log(`  longest frame gap ${run.longestGap.toFixed(0)} ms (aim < ${GAP_AIM_MS} ms)`);
  } finally {
    await app.close();
  }
} finally {
  telegram.server.kill();
  await rm(folder, { recursive: true, force: true });
}
