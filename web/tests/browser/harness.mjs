// Shared set-up of the browser end-to-end tests: a static server over web/dist (built when
// stale) and Debian's Chromium, headless. The page runs as in a plain browser, without shell.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const webDir = path.resolve(here, '../..');

/** Long enough for the 2 s autosave to have written the last change. */
export const AUTOSAVE_WAIT_MS = 3000;
export const distDir = path.join(webDir, 'dist');

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.woff2': 'font/woff2',
  '.wasm': 'application/wasm',
};

// The page runs under the Content-Security-Policy of the desktop window, from the same file,
// so that anything the policy would block shows up here as a console error. One difference: in
// a plain browser there is no shell to carry requests, so the page itself reaches the services.
const WINDOW_POLICY = JSON.parse(fs.readFileSync(path.join(webDir, '..', 'config', 'content-security-policy.json'), 'utf8'));
const CONTENT_SECURITY_POLICY = Object.entries({
  ...WINDOW_POLICY,
  'connect-src': { ...WINDOW_POLICY['connect-src'], 'https:': '', 'http:': '' },
})
  .map(([directive, sources]) => [directive, ...Object.keys(sources)].join(' '))
  .join('; ');

/** Builds web/dist unless it is up to date; parallel test files wait for one build. */
export function ensureBuilt() {
  const lock = path.join(os.tmpdir(), 'scriptor-browser-build.lock');
  execFileSync('flock', [lock, process.execPath, path.join(here, 'build-if-stale.mjs')], { stdio: 'inherit' });
}

/** Serves web/dist on a free loopback port; resolves to {url, close}. */
export async function startServer(root = distDir) {
  const server = http.createServer((request, response) => {
    const pathname = decodeURIComponent(new URL(request.url ?? '/', 'http://localhost').pathname);
    let file = path.join(root, pathname);
    if (!file.startsWith(root + path.sep) && file !== root) {
      response.writeHead(403).end();
      return;
    }
    if (!fs.existsSync(file) || fs.statSync(file).isDirectory()) file = path.join(root, 'index.html');
    response.writeHead(200, {
      'Content-Type': CONTENT_TYPES[path.extname(file)] ?? 'application/octet-stream',
      'Content-Security-Policy': CONTENT_SECURITY_POLICY,
    });
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

function chromiumPath() {
  return execFileSync('which', ['chromium'], { encoding: 'utf8' }).trim();
}

/** Headless Chromium; the sandbox is switched off only when running as root, where it cannot start. */
export function launchBrowser() {
  const isRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args: isRoot ? ['--no-sandbox'] : [] });
}

/**
 * A fresh context and page at the app's address. Page errors and console errors are
 * collected in `errors`, so that a test can check that nothing went wrong unseen.
 */
export async function newPage(browser, url, options = {}) {
  // Italian unless a test asks otherwise: tests name the interface by its Italian texts.
  const context = await browser.newContext({ acceptDownloads: true, locale: 'it-IT', ...options });
  // The editor proofreads with the public LanguageTool server by default: no test text goes there.
  await context.route(/^https:\/\/api\.languagetool\.org\//, (route) =>
    route.fulfill({ contentType: 'application/json', headers: { 'Access-Control-Allow-Origin': '*' }, body: '{"matches":[]}' }),
  );
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  await page.goto(url);
  return { context, page, errors };
}

/** Server and browser for one test file; call the returned close when done. */
export async function setUp() {
  ensureBuilt();
  const server = await startServer();
  const browser = await launchBrowser();
  return {
    url: server.url,
    browser,
    close: async () => {
      await browser.close();
      await server.close();
    },
  };
}

/** Server and browser started before the calling test file's tests and closed after them. */
export function setUpForTests() {
  const env = {};
  before(async () => {
    Object.assign(env, await setUp());
  });
  after(async () => {
    await env.close?.();
  });
  return env;
}

/**
 * Builds the given front-end modules (paths relative to web/) for the page, with a blank
 * index.html beside them, so that a test can import and call them in a real engine; resolves to
 * the folder. Each module is named after its file ("research/images.ts" → "images.js").
 */
export async function bundleModules(entries) {
  const { build } = await import('vite');
  const outDir = fs.mkdtempSync(path.join(os.tmpdir(), 'scriptor-modules-'));
  await build({
    configFile: false,
    logLevel: 'warn',
    root: webDir,
    define: { 'process.env.NODE_ENV': '"production"' },
    build: {
      outDir,
      emptyOutDir: false,
      minify: false,
      lib: { entry: Object.fromEntries(entries.map((entry) => [path.basename(entry).replace(/\.tsx?$/, ''), path.join(webDir, entry)])), formats: ['es'] },
    },
  });
  fs.writeFileSync(path.join(outDir, 'index.html'), '<!doctype html><meta charset="utf-8"><title>modules</title>');
  return outDir;
}

/**
 * Headless Chromium with one page holding a module bundled by `bundleForPage` (its exports as
 * `window[globalName]`) and an empty `#host` to render into; `close()` ends the browser.
 */
export async function bundlePage(entry, globalName) {
  const { bundleForPage } = await import('./page-bundle.mjs');
  const script = await bundleForPage(entry, globalName);
  const browser = await launchBrowser();
  const page = await browser.newPage();
  await page.setContent('<!doctype html><html><head><title>Tesi</title></head><body><div id="host"></div></body></html>');
  await page.addScriptTag({ content: script });
  return { browser, page, close: () => browser.close() };
}
