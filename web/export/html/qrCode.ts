// QR codes for links: the module matrix, its SVG drawing with rounded modules and drawn finder
// patterns, the small glyph of a QR call and the short form of an address printed beside a code.
import qrcode from 'qrcode-generator';
import { escapeHtml } from '../../document/html';
import { translate } from '../../i18n';

/** The normalised form of an absolute http(s) address, else null. */
export function httpUrlOrNull(text: unknown): string | null {
  if (typeof text !== 'string') return null;
  try {
    const url = new URL(text.trim());
    return url.protocol === 'http:' || url.protocol === 'https:' ? url.href : null;
  } catch {
    return null;
  }
}

// Byte data without a declared character set is read as Latin-1, which is what the library
// writes (one byte per character). A text with characters beyond Latin-1 goes in as its UTF-8
// bytes, which readers recognise; cut to Latin-1 it would lose those characters.
function qrBytes(text: string): string {
  if (!/[^\u0000-\u00ff]/.test(text)) return text;
  let bytes = '';
  for (const byte of new TextEncoder().encode(text)) bytes += String.fromCharCode(byte);
  return bytes;
}

/** The most bytes a code of the largest version holds at error-correction level Q. */
export const QR_MAX_BYTES = 1663;

/** Whether a text fits in one QR code; longer ones make the library throw. */
export function fitsQrCode(text: string): boolean {
  return qrBytes(text).length <= QR_MAX_BYTES;
}

// Choosing the mask dominates a code's making (about 2.5 ms each), and the print preview renders
// the same addresses again on every change: the modules of recent texts are kept, one byte each,
// the least recently used dropped first once the budget is spent.
const CACHED_MODULES_BUDGET = 4_000_000;
const cachedModules = new Map<string, Uint8Array>();
let cachedModuleCount = 0;

function modulesOf(text: string): Uint8Array {
  const kept = cachedModules.get(text);
  if (kept) {
    cachedModules.delete(text);
    cachedModules.set(text, kept);
    return kept;
  }
  const code = qrcode(0, 'Q');
  code.addData(qrBytes(text), 'Byte');
  code.make();
  const n = code.getModuleCount();
  const modules = new Uint8Array(n * n);
  for (let row = 0; row < n; row++) for (let col = 0; col < n; col++) modules[row * n + col] = code.isDark(row, col) ? 1 : 0;
  cachedModules.set(text, modules);
  cachedModuleCount += modules.length;
  for (const [oldest, dropped] of cachedModules) {
    if (cachedModuleCount <= CACHED_MODULES_BUDGET) break;
    cachedModules.delete(oldest);
    cachedModuleCount -= dropped.length;
  }
  return modules;
}

/** The square matrix of module flags (true = dark), version chosen for the text, level Q. */
export function qrMatrix(text: string): boolean[][] {
  const modules = modulesOf(text);
  const n = Math.sqrt(modules.length);
  return Array.from({ length: n }, (_, row) => Array.from({ length: n }, (_, col) => modules[row * n + col] === 1));
}

export interface QrSvgOptions {
  /** Quiet zone in modules. */
  quiet?: number;
  color?: string;
  background?: string;
}

const FINDER = 7;

function inFinder(row: number, col: number, n: number): boolean {
  const top = row < FINDER;
  const left = col < FINDER;
  return (top && left) || (top && col >= n - FINDER) || (left && row >= n - FINDER);
}

// One module at whole-number coordinates: a unit square whose corners are quadratic curves of radius 0.28.
const moduleSquare = (x: number, y: number) =>
  `M${x}.28 ${y}h.44q.28 0 .28 .28v.44q0 .28-.28 .28h-.44q-.28 0-.28-.28v-.44q0-.28 .28-.28z`;

export function qrSvg(text: string, options: QrSvgOptions = {}): string {
  const { quiet = 2, color = 'currentColor', background = 'none' } = options;
  const modules = modulesOf(text);
  const n = Math.sqrt(modules.length);
  const side = n + 2 * quiet;
  const fill = escapeHtml(color);
  let path = '';
  for (let r = 0; r < n; r++) {
    for (let c = 0; c < n; c++) if (modules[r * n + c] === 1 && !inFinder(r, c, n)) path += moduleSquare(c + quiet, r + quiet);
  }
  const finders = [[0, 0], [n - FINDER, 0], [0, n - FINDER]].map(([col, row]) => {
    const x = col + quiet;
    const y = row + quiet;
    return `<rect x="${x + 0.5}" y="${y + 0.5}" width="6" height="6" rx="1.6" fill="none" stroke="${fill}" stroke-width="1"/>` +
      `<rect x="${x + 2}" y="${y + 2}" width="3" height="3" rx="0.9" fill="${fill}"/>`;
  });
  const backdrop = background === 'none'
    ? ''
    : `<rect width="${side}" height="${side}" rx="${quiet * 0.9}" fill="${escapeHtml(background)}"/>`;
  return `<svg xmlns="http://www.w3.org/2000/svg" class="gx-qr-svg" viewBox="0 0 ${side} ${side}" role="img" aria-label="${escapeHtml(translate('Codice QR'))}">` +
    `${backdrop}<path fill="${fill}" d="${path}"/>${finders.join('')}</svg>`;
}

/** The mark of a QR call in the text: three finder squares and a dot. */
export const QR_GLYPH =
  '<svg class="gx-qr-glyph" aria-hidden="true" viewBox="0 0 10 10">' +
  ['0.5" y="0.5', '5.9" y="0.5', '0.5" y="5.9']
    .map((at) => `<rect x="${at}" width="3.6" height="3.6" rx="1" fill="none" stroke="currentColor" stroke-width="0.9"/>`)
    .join('') +
  '<circle cx="7.7" cy="7.7" r="1.1" fill="currentColor"/></svg>';

/** Host without "www.", the path unless it is "/", then the query; cut to max characters with "…". */
export function shortUrl(url: string, max = 48): string {
  let short: string;
  try {
    const parsed = new URL(url);
    short = parsed.hostname.replace(/^www\./i, '') + (parsed.pathname === '/' ? '' : parsed.pathname) + parsed.search;
  } catch {
    return url;
  }
  return short.length > max ? `${short.slice(0, max - 1)}…` : short;
}
