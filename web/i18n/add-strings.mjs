// Merges a fragment of translations into the per-language tables.
// Usage: node i18n/add-strings.mjs fragment.json
// fragment.json: { "Testo italiano {n}": { "en": "...", "de": "...", "es": "...", "zh": "...", "ja": "...", "ru": "...", "ar": "..." } }
// Several people may add strings at once, so the tables are rewritten under a lock file.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const tablesDir = path.join(path.dirname(fileURLToPath(import.meta.url)), 'tables');
export const TABLE_LANGUAGES = ['en', 'de', 'es', 'zh', 'ja', 'ru', 'ar'];

function withLock(fn) {
  const lock = path.join(tablesDir, '.lock');
  const deadline = Date.now() + 30_000;
  for (;;) {
    try {
      fs.closeSync(fs.openSync(lock, 'wx'));
      break;
    } catch (e) {
      if (e.code !== 'EEXIST' || Date.now() > deadline) throw e;
      Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 50);
    }
  }
  try {
    return fn();
  } finally {
    fs.rmSync(lock, { force: true });
  }
}

const fragmentPath = process.argv[2];
if (!fragmentPath) {
  console.error('usage: node i18n/add-strings.mjs fragment.json');
  process.exit(2);
}
const fragment = JSON.parse(fs.readFileSync(fragmentPath, 'utf8'));
withLock(() => {
  for (const lang of TABLE_LANGUAGES) {
    const file = path.join(tablesDir, `${lang}.json`);
    const table = JSON.parse(fs.readFileSync(file, 'utf8'));
    for (const [key, byLang] of Object.entries(fragment)) {
      const value = byLang[lang];
      if (typeof value !== 'string' || value.trim() === '') {
        throw new Error(`missing ${lang} translation for ${JSON.stringify(key)}`);
      }
      table[key] = value;
    }
    const sorted = Object.fromEntries(Object.entries(table).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)));
    const tmp = `${file}.tmp`;
    fs.writeFileSync(tmp, JSON.stringify(sorted, null, 1) + '\n');
    fs.renameSync(tmp, file);
  }
});
console.log(`added ${Object.keys(fragment).length} strings`);
