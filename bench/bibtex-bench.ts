// BibTeX import of the whole tugboat.bib (4,839 articles) beside the JSON path over pandoc's
// CSL-JSON of the same file, as a ratio measured in the same run.
// Needs texlive-bibtex-extra and pandoc. Run from the repository root:
//   node -e "import('./web/node_modules/vite/dist/node/index.js').then((v) => v.runnerImport('./bench/bibtex-bench.ts'))"
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import { parseBibtex } from '../web/research/bibtex';
import { parseCslJson } from '../web/research/cslJson';

// Titles with markup are read through the page's inert parser.
const { JSDOM } = createRequire(new URL('../web/package.json', import.meta.url))('jsdom');
globalThis.DOMParser = new JSDOM('').window.DOMParser;

const TUGBOAT = '/usr/share/texlive/texmf-dist/bibtex/bib/beebe/tugboat.bib';
const RUNS = 5;

const missing = [fs.existsSync(TUGBOAT) ? '' : 'texlive-bibtex-extra', commandExists('pandoc') ? '' : 'pandoc'].filter(Boolean);
if (missing.length) {
  console.error(`This benchmark needs: apt-get install ${missing.join(' ')}`);
  process.exit(1);
}

function commandExists(name: string): boolean {
  try {
    execFileSync(name, ['--version'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

const bib = fs.readFileSync(TUGBOAT, 'utf8');
const json = execFileSync('pandoc', ['-f', 'bibtex', '-t', 'csljson', TUGBOAT], { encoding: 'utf8', maxBuffer: 64 << 20 });

function median(work: () => number): { ms: number; count: number } {
  const times: number[] = [];
  let count = 0;
  for (let i = 0; i < RUNS; i++) {
    const start = performance.now();
    count = work();
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return { ms: times[Math.floor(RUNS / 2)], count };
}

const bibtex = median(() => parseBibtex(bib).length);
// parseCslJson does the JSON.parse itself.
const cslJson = median(() => parseCslJson(json).length);
console.log(`parseBibtex           ${bibtex.ms.toFixed(0).padStart(6)} ms  ${bibtex.count} sources`);
console.log(`JSON + parseCslJson   ${cslJson.ms.toFixed(0).padStart(6)} ms  ${cslJson.count} sources`);
console.log(`ratio                 ${(bibtex.ms / cslJson.ms).toFixed(2)}×  (aim: ≤ 10×, and ≤ 2 s)`);
