// Builds web/dist when it is missing or older than any front-end source file.
// Run under flock by the browser test harness so that parallel test files share one build.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const webDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const SOURCE_DIRS = ['app', 'i18n', 'document', 'editor', 'export', 'pagination', 'language', 'research', 'voice', 'messaging', 'assets'];

function newest(dir) {
  let time = 0;
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    time = Math.max(time, entry.isDirectory() ? newest(full) : fs.statSync(full).mtimeMs);
  }
  return time;
}

const index = path.join(webDir, 'dist', 'index.html');
const built = fs.existsSync(index) ? fs.statSync(index).mtimeMs : 0;
const sources = Math.max(...SOURCE_DIRS.map((dir) => path.join(webDir, dir)).filter(fs.existsSync).map(newest));
if (built < sources) {
  execFileSync(process.execPath, [path.join(webDir, 'node_modules', 'vite', 'bin', 'vite.js'), 'build', '--logLevel', 'warn'], {
    cwd: webDir,
    stdio: 'inherit',
  });
}
