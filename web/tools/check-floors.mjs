// Checks the front end's floors: a module, and its tests, import only from its own floor or
// below; the pure feature modules (models, engines, writers) import no React, editor, store or app.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const WEB = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const FEATURE_FOLDERS = ['export', 'language', 'research', 'pagination', 'voice', 'messaging'];
const SCANNED = ['shell', 'i18n', 'ui', 'document', 'editor', 'app', ...FEATURE_FOLDERS];
const FLOORS = { base: 0, ui: 1, model: 2, pure: 3, editor: 4, featureUi: 5, app: 6 };
const PURE_FORBIDDEN = [/^react(-dom)?(\/|$)/, /^@tiptap\//, /^zustand(\/|$)/, /^lucide-react$/];

// Which floor a source file stands on, from its folder and kind.
function floorOf(file) {
  const [top, ...rest] = file.split('/');
  const isComponent = file.endsWith('.tsx');
  if (top === 'shell' || top === 'i18n') return 'base';
  if (top === 'ui') return 'ui';
  if (top === 'document') return rest[0] === 'thesisSettings' || isComponent ? 'featureUi' : 'model';
  if (top === 'editor') return 'editor';
  if (top === 'app') return 'app';
  if (FEATURE_FOLDERS.includes(top)) return isComponent || rest.includes('ui') ? 'featureUi' : 'pure';
  return null;
}

function sources(dir) {
  return fs.readdirSync(path.join(WEB, dir), { withFileTypes: true }).flatMap((entry) => {
    const rel = `${dir}/${entry.name}`;
    if (entry.isDirectory()) return sources(rel);
    return /\.tsx?$/.test(entry.name) ? [rel] : [];
  });
}

const IMPORT = /(?:^|\n)\s*(?:import|export)\s[^'"]*?from\s*['"]([^'"]+)['"]|import\(\s*['"]([^'"]+)['"]\s*\)/g;

const faults = [];
for (const file of SCANNED.filter((d) => fs.existsSync(path.join(WEB, d))).flatMap(sources)) {
  const floor = floorOf(file);
  // A test may drive its module through the store; it still stands on its module's floor.
  const pure = floor === 'pure' && !/\.test\.tsx?$/.test(file);
  const text = fs.readFileSync(path.join(WEB, file), 'utf8');
  for (const match of text.matchAll(IMPORT)) {
    const spec = match[1] ?? match[2];
    if (!spec.startsWith('.')) {
      if (pure && PURE_FORBIDDEN.some((re) => re.test(spec))) faults.push(`${file}: pure module imports ${spec}`);
      continue;
    }
    const target = path.relative(WEB, path.resolve(path.dirname(path.join(WEB, file)), spec));
    const targetFloor = floorOf(target.endsWith('.tsx') || fs.existsSync(path.join(WEB, `${target}.tsx`)) ? `${target.replace(/\.tsx$/, '')}.tsx` : target);
    if (targetFloor === null) continue;
    if (FLOORS[targetFloor] > FLOORS[floor]) faults.push(`${file} (${floor}) imports ${target} (${targetFloor})`);
    else if (pure && /^document\/store(\/|$)/.test(target)) faults.push(`${file}: pure module imports the store`);
  }
}

if (faults.length) {
  console.error(`Imports that run up a floor:\n  ${faults.join('\n  ')}`);
  process.exit(1);
}
console.log('Floors hold.');
