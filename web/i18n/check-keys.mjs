// Fails when a text passed to translate()/t()/i18nMark() lacks a real translation in
// any table, or a translation's {placeholders} differ from the Italian key's.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const webDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const tablesDir = path.join(webDir, 'i18n', 'tables');
const LANGS = ['en', 'de', 'es', 'zh', 'ja', 'ru', 'ar'];
const SKIP = new Set(['node_modules', 'dist', 'tests']);

function* sourceFiles(dir) {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    if (SKIP.has(entry.name)) continue;
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) yield* sourceFiles(full);
    else if (/\.(ts|tsx)$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name)) yield full;
  }
}

// A call of translate, t or i18nMark whose first argument is one string literal.
const CALL = /\b(?:translate|t|i18nMark)\(\s*(?:'((?:[^'\\\n]|\\.)*)'|"((?:[^"\\\n]|\\.)*)"|`((?:[^`\\$]|\\.)*)`)\s*[,)]/g;

function unescape(raw) {
  return raw.replace(/\\(u\{[0-9a-fA-F]+\}|u[0-9a-fA-F]{4}|x[0-9a-fA-F]{2}|.)/g, (_, e) => {
    if (e[0] === 'u') return String.fromCodePoint(parseInt(e.replace(/[u{}]/g, ''), 16));
    if (e[0] === 'x') return String.fromCharCode(parseInt(e.slice(1), 16));
    return { n: '\n', t: '\t' }[e] ?? e;
  });
}

export function usedKeys() {
  const keys = new Map();
  for (const file of sourceFiles(webDir)) {
    const text = fs.readFileSync(file, 'utf8');
    for (const m of text.matchAll(CALL)) {
      const key = unescape(m[1] ?? m[2] ?? m[3]);
      if (!keys.has(key)) keys.set(key, path.relative(webDir, file));
    }
  }
  return keys;
}

const placeholders = (s) => [...s.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort().join(',');

const problems = [];
const keys = usedKeys();
for (const lang of LANGS) {
  const table = JSON.parse(fs.readFileSync(path.join(tablesDir, `${lang}.json`), 'utf8'));
  for (const [key, where] of keys) {
    const value = table[key];
    if (value === undefined) problems.push(`${lang}: missing ${JSON.stringify(key)} (${where})`);
    else if (typeof value !== 'string' || value.trim() === '') problems.push(`${lang}: empty ${JSON.stringify(key)}`);
    else if (placeholders(value) !== placeholders(key)) problems.push(`${lang}: placeholders differ for ${JSON.stringify(key)}`);
  }
}
if (problems.length) {
  console.error(problems.join('\n'));
  console.error(`${problems.length} translation problems`);
  process.exit(1);
}
console.log(`i18n: ${keys.size} keys translated in ${LANGS.length} tables`);
