// The autosave of a 40 MB thesis (mostly images and attached PDFs) in the real window, against
// the same thesis without them, in the same run: from a keystroke to the autosave copy and the
// thesis file written on disk (the autosave waits 2 s after the last change), and the longest
// pause between two frames of the page meanwhile. Each thesis is edited a few times in one
// launch, so the first save after opening and the later ones are both seen. Then the longest
// pause from an explicit save until its automatic backup copy is written, heavy against light.
// Needs the built application (SCRIPTOR_BIN, else build/scriptor) and an X display. Run from
// the repository root:  bench/desktop.sh autosave-bench.mjs
import { randomBytes } from 'node:crypto';
import { mkdir, mkdtemp, readdir, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startApp } from '../tests/desktop/harness.mjs';
import { chapter, thesis } from './typing-scenarios.mjs';

const IMAGES = 24;
const IMAGE_BYTES = 1_000_000; // about 1.33 MB of Base64 each
const ATTACHMENTS = 2;
const PDF_BYTES = 3_300_000;
const EDITS = 4;
const PAUSE_AIM_MS = 50;
const LANDING_AIM_MS = 2200;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const base64 = (bytes) => randomBytes(bytes).toString('base64');

/** The thesis typed into, with a second chapter showing the images and attached pages when `heavy`. */
function thesisFile(heavy) {
  const text = JSON.parse(thesis('Autosalvataggio', [chapter('Uno', 300, 2)]));
  if (!heavy) return JSON.stringify(text);
  text.images = Array.from({ length: IMAGES }, (_, i) => ({
    id: `img${i}`, addedAt: 0, name: `figura-${i}.jpg`, src: `data:image/jpeg;base64,${base64(IMAGE_BYTES)}`,
    width: 1600, height: 1200, license: 'cc-by', author: '', sourceUrl: '', licenseUrl: '', licenseVerified: false,
  }));
  text.attachments = Array.from({ length: ATTACHMENTS }, (_, i) => ({
    id: `att${i}`, addedAt: 0, name: `allegato-${i}.pdf`, pages: 1, sha256: '', pageImages: [null], pdf: base64(PDF_BYTES),
  }));
  const figures = text.images.map((image) => ({ type: 'figure', attrs: { id: `fig-${image.id}`, imageId: image.id, caption: '' } }));
  const pages = text.attachments.map((a) => ({ type: 'pdfPage', attrs: { id: `page-${a.id}`, attachmentId: a.id, page: 1 } }));
  text.chapters.push({ id: 'figure', title: 'Figure', numbered: true, content: { type: 'doc', content: [...figures, ...pages] } });
  return JSON.stringify(text);
}

// Every frame's time and the wall clock of the last key, read back after each edit.
const FRAME_PROBE = `
  window.__frames = [];
  const tick = (time) => { window.__frames.push(performance.timeOrigin + time); requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
  document.addEventListener('keydown', (event) => { window.__keyAt = performance.timeOrigin + event.timeStamp; }, true);
`;

const changed = async (file, before) => {
  const now = await stat(file).catch(() => null);
  return now && (!before || now.ino !== before.ino || now.mtimeMs !== before.mtimeMs) ? now : null;
};

/** Waits for the thesis, starts the frame probe and puts the caret in it; the body keys go to. */
async function openForTyping(app, name) {
  const ready = await app.waitFor(() => app.run('return !!document.querySelector(".thesis-body p:nth-of-type(4)");'), 60000);
  if (!ready) throw new Error(`${name}: the thesis did not open`);
  await app.run(FRAME_PROBE);
  await app.webdriver('POST', `/element/${await app.element('.thesis-body p:nth-of-type(4)')}/click`, {});
  return app.element('.thesis-body');
}

/** The longest pause between frames from the last key until `until`, the frames read and cleared. */
async function longestPause(app, until) {
  const { keyAt, frames } = await app.run('const frames = window.__frames; window.__frames = []; return { keyAt: window.__keyAt, frames };');
  return pauseAmong(frames.filter((t) => t >= keyAt && t <= until + 100));
}

const pauseAmong = (frames) => Math.max(0, ...frames.slice(1).map((t, j) => t - frames[j]));

async function measure(folder, name, text) {
  const file = path.join(folder, `${name}.scriptor`);
  await writeFile(file, text);
  const app = await startApp({ args: [file] });
  const copy = path.join(app.dirs.appData, 'autosave.scriptor');
  try {
    const body = await openForTyping(app, name);
    const edits = [];
    for (let i = 0; i < EDITS; i += 1) {
      await sleep(1000);
      const [copyBefore, fileBefore] = [await stat(copy).catch(() => null), await stat(file)];
      await app.webdriver('POST', `/element/${body}/value`, { text: 'x' });
      let copyAt = 0;
      let fileAt = 0;
      for (const until = Date.now() + 30000; (!copyAt || !fileAt) && Date.now() < until; await sleep(5)) {
        if (!copyAt && (await changed(copy, copyBefore))) copyAt = Date.now();
        if (!fileAt && (await changed(file, fileBefore))) fileAt = Date.now();
      }
      if (!copyAt || !fileAt) throw new Error(`${name}: the autosave did not land`);
      await sleep(200);
      const keyAt = await app.run('return window.__keyAt;');
      edits.push({ copy: copyAt - keyAt, file: fileAt - keyAt, pause: await longestPause(app, Math.max(copyAt, fileAt)) });
    }
    return edits;
  } finally {
    await app.close();
  }
}

/**
 * The longest pause from an explicit save until its automatic backup copy is on disk (one per
 * launch: backups of a run are at least 20 s apart).
 */
async function measureBackup(folder, name, text) {
  const file = path.join(folder, `${name}-backup.scriptor`);
  const backups = path.join(folder, `${name}-backups`);
  await writeFile(file, text);
  const withBackups = async (dirs) => {
    await mkdir(dirs.appData, { recursive: true });
    await writeFile(path.join(dirs.appData, 'settings.json'), JSON.stringify({ autoBackup: true, backupFolder: backups }));
  };
  const app = await startApp({ args: [file], setup: withBackups });
  try {
    const body = await openForTyping(app, name);
    await sleep(1000);
    await app.webdriver('POST', `/element/${body}/value`, { text: 'x' });
    // The save's shortcut from the page: after modifier keys through the driver its session is lost.
    await app.run('document.activeElement.dispatchEvent(new KeyboardEvent("keydown", { key: "s", ctrlKey: true, bubbles: true, cancelable: true }));');
    const copy = () => readdir(backups, { recursive: true }).then((names) => names.some((n) => n.endsWith('.scriptor')), () => false);
    // Frames are read while waiting: once the copy is written the driver may lose its session.
    const keyAt = await app.run('return window.__keyAt;');
    const frames = [];
    for (const until = Date.now() + 30000; Date.now() < until; await sleep(5)) {
      frames.push(...(await app.run('const frames = window.__frames; window.__frames = []; return frames;')));
      if (await copy()) return pauseAmong(frames.filter((t) => t >= keyAt));
    }
    throw new Error(`${name}: the backup did not land`);
  } finally {
    await app.close();
  }
}

const folder = await mkdtemp(path.join(tmpdir(), 'scriptor-autosave-'));
try {
  const heavy = thesisFile(true);
  const runs = { light: await measure(folder, 'light', thesisFile(false)), heavy: await measure(folder, 'heavy', heavy) };
  const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  console.log(`autosave in the WebKitGTK window: ${(heavy.length / 1e6).toFixed(1)} MB thesis against the same without images and attachments`);
  for (const [label, pick] of [['first save after opening', (r) => [r[0]]], [`later saves (median of ${EDITS - 1})`, (r) => r.slice(1)]]) {
    const [h, l] = [pick(runs.heavy), pick(runs.light)];
    const figure = (edits, key) => median(edits.map((e) => e[key]));
    console.log(
      `  ${label}: key -> copy ${figure(h, 'copy').toFixed(0)} / ${figure(l, 'copy').toFixed(0)} ms (x${(figure(h, 'copy') / figure(l, 'copy')).toFixed(2)}),` +
        ` key -> thesis file ${figure(h, 'file').toFixed(0)} / ${figure(l, 'file').toFixed(0)} ms (x${(figure(h, 'file') / figure(l, 'file')).toFixed(2)}),` +
        ` longest pause ${Math.max(...h.map((e) => e.pause)).toFixed(0)} / ${Math.max(...l.map((e) => e.pause)).toFixed(0)} ms` +
        ` (aim landing <= ${LANDING_AIM_MS} ms, pause < ${PAUSE_AIM_MS} ms)`,
    );
  }
  const backup = { heavy: await measureBackup(folder, 'heavy', heavy), light: await measureBackup(folder, 'light', thesisFile(false)) };
  console.log(
    `  save with its backup copy: longest pause ${backup.heavy.toFixed(0)} / ${backup.light.toFixed(0)} ms` +
      ` (x${(backup.heavy / Math.max(1, backup.light)).toFixed(2)}; aim pause < ${PAUSE_AIM_MS} ms)`,
  );
} finally {
  await rm(folder, { recursive: true, force: true });
}
