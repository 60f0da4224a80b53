// Our page numbers in the Word export against LibreOffice's layout of the same files, over the
// corpus of corpus.mjs. "Ours" is read from each file itself: the page each contents entry shows
// (its PAGEREF result) and the footer's page count (NUMPAGES); the corpus never restarts page
// numbers, so both are physical pages. "Theirs" is the page of each heading's bookmark among the
// named destinations of LibreOffice's PDF, and its page count. The theses are exported in
// Chromium with the application's own exportDocx (pictures and codes drawn in the page, the
// document packed in the export worker); the page's longest pause is taken during the longest.
// Times come from Node: every layout pass is timed, and the export with page numbers stands
// beside the same export without them, measured in the same run. Run through bench/docx-layout.sh;
// names of documents as arguments measure only those.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = path.resolve(here, '../../web');
const fromWeb = createRequire(path.join(webDir, 'package.json'));
const { build, runnerImport } = await import(path.join(webDir, 'node_modules/vite/dist/node/index.js'));
const { default: JSZip } = await import(fromWeb.resolve('jszip'));
const { launchBrowser, startServer } = await import(path.join(webDir, 'tests/browser/harness.mjs'));

// ---- Timing every layout pass ------------------------------------------------------------------

// The module runner's copy of the layout is wrapped so that each pass adds its milliseconds to
// `globalThis.layoutPassTimes`; the layout itself is left as it is.
const passTimer = {
  name: 'layout-pass-timer',
  transform(code, id) {
    if (!id.endsWith('/web/pagination/layout.ts')) return undefined;
    if (!code.includes('export function layOutPass(')) throw new Error('layOutPass is no longer where the bench wraps it');
    return `${code.replace('export function layOutPass(', 'function layOutPassUntimed(')}
export function layOutPass(model, options) {
  const start = performance.now();
  const result = layOutPassUntimed(model, options);
  globalThis.layoutPassTimes?.push(performance.now() - start);
  return result;
}`;
  },
};
const docxEntry = path.join(webDir, 'node_modules/docx/dist/index.mjs');
const { module: corpus } = await runnerImport(path.join(here, 'corpus.mjs'), {
  configFile: false,
  logLevel: 'warn',
  // One copy of the Word library for the corpus and the writer, as in the application.
  resolve: { alias: [{ find: /^docx$/, replacement: docxEntry }] },
  plugins: [passTimer],
});

/** An estimator that keeps what the estimate says it had to guess; the passes are timed as it runs. */
function recordingEstimator() {
  const estimate = corpus.createPageEstimator({ guess: true });
  const record = { passes: [], reasons: new Set() };
  const recording = (body, context) => {
    globalThis.layoutPassTimes = record.passes;
    try {
      const answer = estimate(body, context);
      for (const guess of answer.guesses ?? []) record.reasons.add(guess.reason);
      return answer;
    } finally {
      delete globalThis.layoutPassTimes;
    }
  };
  return { recording, record };
}

/** Milliseconds of one call (after the corpus's first document has warmed everything up). */
async function time(work) {
  const start = performance.now();
  const result = await work();
  return { ms: performance.now() - start, result };
}

// ---- Exporting the theses in the page ------------------------------------------------------------

/** The Word export as the application builds it for the page, its module worker included. */
async function exportModuleFolder() {
  const outDir = mkdtempSync(path.join(tmpdir(), 'scriptor-layout-page-'));
  await build({
    configFile: false,
    logLevel: 'error',
    root: webDir,
    define: { 'process.env.NODE_ENV': '"production"' },
    worker: { format: 'es' },
    build: {
      outDir,
      emptyOutDir: false,
      minify: false,
      lib: { entry: { docx: path.join(webDir, 'export/docx/index.ts') }, formats: ['es'] },
    },
  });
  writeFileSync(path.join(outDir, 'index.html'), '<!doctype html><meta charset="utf-8"><title>export</title>');
  return outDir;
}

// In the page: the export of one thesis, its bytes and the codes the page drew (Base64), and
// with `probe` the frames drawn meanwhile, the longest gap between two of them being the pause.
async function exportInPage({ project, probe }) {
  const docx = await import('/docx.js');
  const base64 = (bytes) => {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(binary);
  };
  const frames = [];
  let drawing = probe;
  const tick = (at) => {
    frames.push(at);
    if (drawing) requestAnimationFrame(tick);
  };
  if (probe) await new Promise((resolve) => requestAnimationFrame((at) => { tick(at); resolve(); }));
  const start = performance.now();
  const bytes = await docx.exportDocx(project);
  const end = performance.now();
  drawing = false;
  const gaps = frames.slice(1).map((at, i) => at - frames[i]);
  const prepared = await docx.prepareDocxImages(project);
  return {
    bytes: base64(bytes),
    qr: [...prepared.qr].map(([url, png]) => [url, base64(png)]),
    seconds: (end - start) / 1000,
    longestPause: Math.max(0, ...gaps, end - (frames.at(-1) ?? end)),
    frames: frames.length,
  };
}

// ---- Reading ours and theirs ---------------------------------------------------------------------

const FIELD_RESULT = String.raw`<w:fldChar w:fldCharType="separate"(?:\/>|><\/w:fldChar>)(?:<\/w:r><w:r>(?:<w:rPr>.*?<\/w:rPr>)?)?<w:t(?: xml:space="preserve")?>(\d+)<\/w:t>`;

/** Our numbers from the file: contents bookmark to the page its entry shows, and the footers' page count. */
async function oursOf(bytes) {
  const zip = await JSZip.loadAsync(bytes);
  const document = await zip.file('word/document.xml').async('string');
  const headings = new Map();
  for (const [, bookmark, page] of document.matchAll(new RegExp(String.raw`PAGEREF (_Toc\d+) \\h ?<\/w:instrText><\/w:r><w:r>(?:<w:rPr>.*?<\/w:rPr>)?${FIELD_RESULT}`, 'g'))) {
    headings.set(bookmark, Number(page));
  }
  const references = document.match(/PAGEREF _Toc\d+/g)?.length ?? 0;
  if (references !== headings.size) throw new Error(`${references} contents references, ${headings.size} of them read: the reading no longer fits the file`);
  const footerNames = Object.keys(zip.files).filter((name) => /^word\/footer\d+\.xml$/.test(name));
  const counts = new Set();
  for (const name of footerNames) {
    const xml = await zip.file(name).async('string');
    for (const [, n] of xml.matchAll(new RegExp(String.raw`NUMPAGES ?<\/w:instrText>(?:<\/w:r><w:r>(?:<w:rPr>.*?<\/w:rPr>)?)?${FIELD_RESULT}`, 'g'))) counts.add(Number(n));
  }
  return { headings, pageCounts: counts };
}

/** LibreOffice's pages: its page count and the page of every destination, named as it writes them. */
function theirsOf(pdf) {
  const pages = Number(/^Pages:\s+(\d+)/m.exec(execFileSync('pdfinfo', [pdf], { encoding: 'utf8' }))?.[1]);
  const destinations = new Map();
  for (const line of execFileSync('pdfinfo', ['-dests', pdf], { encoding: 'utf8', maxBuffer: 64 << 20 }).split('\n')) {
    const match = /^\s*(\d+)\s+\[.*\]\s+"(.*)"\s*$/.exec(line);
    if (match) destinations.set(match[2], Number(match[1]));
  }
  return { pages, destinations };
}

/** A bookmark's name as LibreOffice writes it among the destinations ("_" as "5F"); theirs are never decoded. */
const destinationName = (bookmark) => bookmark.replace(/_/g, '5F');

function compare(ours, theirs) {
  const drifts = [...ours.headings].map(([bookmark, page]) => {
    const their = theirs.destinations.get(destinationName(bookmark));
    return { ours: page, theirs: their, drift: their === undefined ? undefined : page - their };
  });
  const placed = drifts.filter((d) => d.drift !== undefined);
  const worst = placed.reduce((w, d) => (Math.abs(d.drift) > Math.abs(w) ? d.drift : w), 0);
  // Where drift sets in for good: the first heading from which every later one is off by the same sign.
  let from;
  for (let i = placed.length - 1; i >= 0 && placed[i].drift !== 0 && Math.sign(placed[i].drift) === Math.sign(placed.at(-1).drift); i--) from = placed[i].theirs;
  const pageCount = ours.pageCounts.size === 1 ? [...ours.pageCounts][0] : undefined;
  return {
    headings: drifts.length,
    onTheirPage: placed.filter((d) => d.drift === 0).length,
    beyondOne: drifts.filter((d) => d.drift === undefined || Math.abs(d.drift) > 1).length,
    missing: drifts.length - placed.length,
    worst,
    from: placed.length && placed.at(-1).drift !== 0 ? from : undefined,
    pageCount,
  };
}

// ---- The fonts LibreOffice lays the documents out in ---------------------------------------------

/** A fontconfig set-up of the system's fonts and the offered ones, made into TrueType files in `dir`. */
function offeredFontsConfig(dir) {
  const fonts = path.join(dir, 'fonts');
  execFileSync('/usr/bin/python3', [path.join(here, 'offered-fonts.py'), fonts], { stdio: 'ignore' });
  const config = path.join(dir, 'fonts.conf');
  writeFileSync(config, `<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "fonts.dtd"><fontconfig>
<include ignore_missing="yes">/etc/fonts/fonts.conf</include><dir>${fonts}</dir><cachedir>${path.join(dir, 'font-cache')}</cachedir></fontconfig>`);
  return config;
}

// ---- The run -----------------------------------------------------------------------------------

// Two corpora of the same shapes: in the fonts Word users meet most, and in the other fonts the app offers.
const CORPORA = [
  { name: "Word's fonts", theses: corpus.THESES, written: corpus.WRITTEN },
  { name: 'the other fonts the app offers', theses: corpus.OFFERED_THESES, written: corpus.OFFERED_WRITTEN },
];

const dir = mkdtempSync(path.join(tmpdir(), 'scriptor-layout-bench-'));
const rows = [];
try {
  const chosen = ({ name }) => process.argv.length <= 2 || process.argv.slice(2).includes(name);
  const theses = CORPORA.flatMap((set) => set.theses.filter(chosen).map((definition) => {
    const pictures = new Map();
    return { definition, corpus: set.name, project: corpus.thesisProject(definition, pictures), pictures };
  }));

  // The page: every thesis exported as a user exports it.
  const moduleDir = await exportModuleFolder();
  const server = await startServer(moduleDir);
  const browser = await launchBrowser();
  let pause;
  try {
    const context = await browser.newContext({ locale: 'it-IT' });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    await page.goto(server.url);
    for (const thesis of theses) {
      const probe = thesis.definition.name === corpus.LONGEST;
      const answer = await page.evaluate(exportInPage, { project: thesis.project, probe });
      if (errors.length) throw new Error(errors.join('\n'));
      thesis.bytes = Buffer.from(answer.bytes, 'base64');
      thesis.qr = new Map(answer.qr.map(([url, png]) => [url, new Uint8Array(Buffer.from(png, 'base64'))]));
      if (probe) pause = answer;
    }
    await context.close();
  } finally {
    await browser.close();
    await server.close();
    rmSync(moduleDir, { recursive: true, force: true });
  }

  // Node: the same exports timed with their passes, beside the export without page numbers.
  const documents = [];
  for (const thesis of theses) {
    const prepared = { images: corpus.preparedFigures(thesis.pictures), qr: thesis.qr };
    documents.push({
      name: thesis.definition.name,
      corpus: thesis.corpus,
      font: thesis.definition.font,
      bytes: thesis.bytes,
      withNumbers: (estimator) => corpus.packThesis(thesis.project, prepared, estimator),
    });
  }
  for (const [set, definition] of CORPORA.flatMap((set) => set.written.filter(chosen).map((definition) => [set, definition]))) {
    documents.push({ name: definition.name, corpus: set.name, font: [...new Set([definition.body, definition.headings, definition.tables, definition.other].filter(Boolean))].join('/'), withNumbers: (estimator) => corpus.packWritten(definition, estimator) });
  }
  await documents[0].withNumbers(recordingEstimator().recording); // warm-up
  await documents[0].withNumbers(undefined);
  for (const document of documents) {
    const { recording, record } = recordingEstimator();
    const numbered = await time(() => document.withNumbers(recording));
    const bare = await time(() => document.withNumbers(undefined));
    document.bytes ??= numbered.result;
    Object.assign(document, { record, numberedMs: numbered.ms, bareMs: bare.ms });
    writeFileSync(path.join(dir, `${document.name}.docx`), document.bytes);
  }

  // LibreOffice: one start, a profile of its own, every file.
  const filter = 'pdf:writer_pdf_Export:{"ExportBookmarksToPDFDestination":{"type":"boolean","value":"true"}}';
  const converting = await time(() => execFileSync('soffice', [
    '--headless', '--norestore', `-env:UserInstallation=file://${path.join(dir, 'profile')}`, '--convert-to', filter, '--outdir', dir,
    ...documents.map((d) => path.join(dir, `${d.name}.docx`)),
  ], { stdio: 'ignore', timeout: 1_800_000, env: { ...process.env, FONTCONFIG_FILE: offeredFontsConfig(dir) } }));

  for (const document of documents) {
    const pdf = path.join(dir, `${document.name}.pdf`);
    // soffice answers 0 even for a file it could not load.
    if (!existsSync(pdf)) throw new Error(`LibreOffice made no PDF of ${document.name}`);
    const theirs = theirsOf(pdf);
    const ours = await oursOf(document.bytes);
    rows.push({ document, theirs, ours, ...compare(ours, theirs) });
  }

  // ---- The report -------------------------------------------------------------------------------
  const sign = (n) => (n > 0 ? `+${n}` : String(n));
  console.log(`Word export against LibreOffice ${execFileSync('soffice', ['--version'], { encoding: 'utf8' }).trim().split(' ').slice(0, 2).join(' ')} (${(converting.ms / 1000).toFixed(0)} s for ${rows.length} files)`);
  console.log('drift: ours − theirs in pages; "from" is LibreOffice\'s page from which every later heading is off with that sign');
  console.log(['document', 'font', 'pages theirs/ours', 'headings', 'on their page', 'beyond ±1', 'worst', 'from', 'passes', 'ms/pass', 'reasons'].join(' | '));
  for (const row of rows) {
    const { record } = row.document;
    const perPass = record.passes.length ? record.passes.reduce((a, b) => a + b, 0) / record.passes.length : 0;
    console.log([
      row.document.name, row.document.font, `${row.theirs.pages}/${row.pageCount ?? [...row.ours.pageCounts].join(',')}`, row.headings,
      `${((100 * row.onTheirPage) / Math.max(1, row.headings)).toFixed(0)} %`, row.beyondOne + (row.missing ? ` (${row.missing} not found)` : ''),
      sign(row.worst), row.from ?? '–', record.passes.length, perPass.toFixed(0), record.reasons.size,
    ].join(' | '));
  }
  const reasons = new Map();
  for (const row of rows) for (const reason of row.document.record.reasons) reasons.set(reason, [...(reasons.get(reason) ?? []), row.document.name]);
  if (reasons.size) {
    console.log('reasons the estimate gave (fonts without width tables are guessed):');
    for (const [reason, names] of reasons) console.log(`  ${reason}: ${names.join(', ')}`);
  }
  const total = (pick, of = rows) => of.reduce((sum, row) => sum + pick(row), 0);
  for (const set of CORPORA) {
    const of = rows.filter((r) => r.document.corpus === set.name);
    if (!of.length) continue;
    const headings = total((r) => r.headings, of);
    const placed = total((r) => r.onTheirPage, of);
    console.log(`${set.name}: headings on LibreOffice's page ${placed} of ${headings} (${((100 * placed) / headings).toFixed(1)} %, aim ≥ 95 %); beyond ±1: ${total((r) => r.beyondOne, of)} (aim 0); page counts equal: ${of.filter((r) => r.pageCount === r.theirs.pages).length} of ${of.length}`);
  }
  const numbered = total((r) => r.document.numberedMs);
  const bare = total((r) => r.document.bareMs);
  console.log(`export with page numbers ${(numbered / 1000).toFixed(1)} s, without ${(bare / 1000).toFixed(1)} s (baseline, same run): ${(numbered / bare).toFixed(2)}×`);
  const longest = rows.find((r) => r.document.name === corpus.LONGEST);
  // The longest thesis's figures only when it was among the documents measured.
  if (longest) {
    const longestPass = Math.max(...longest.document.record.passes);
    console.log(`${corpus.LONGEST} (${longest.theirs.pages} pages): longest pass ${(longestPass / 1000).toFixed(2)} s (aim ≤ 1 s); ${longest.document.record.passes.length} passes are ${(longest.document.record.passes.reduce((a, b) => a + b, 0) / longest.document.bareMs).toFixed(2)}× its export without page numbers`);
    console.log(`${corpus.LONGEST} in Chromium: exportDocx ${pause.seconds.toFixed(1)} s, ${pause.frames} frames, longest pause of the page ${pause.longestPause.toFixed(0)} ms`);
  }
} finally {
  if (process.env.SCRIPTOR_KEEP_BENCH_FILES) console.log(`files kept in ${dir}: node bench/docx-layout/lines.mjs ${dir} sets their lines beside ours`);
  else rmSync(dir, { recursive: true, force: true });
}
