// Proofreading and repetitions over a 20,000-word chapter (typing-scenarios.mjs): the repetition
// analysis per pass, a proofreading pass when every paragraph is cached, the Hunspell check of the
// whole chapter with it_IT, each beside one docText pass over the same chapter (the baseline).
// Run from the repository root:
//   node -e "import('./web/node_modules/vite/dist/node/index.js').then((v) => v.runnerImport('./bench/proofing-bench.ts'))"
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

// Packages come from the front end's own node_modules, the editor's in the form its modules load.
const webRequire = createRequire(new URL('../web/package.json', import.meta.url));
const { JSDOM } = webRequire('jsdom') as typeof import('jsdom');
const tiptapCore = path.join(path.dirname(webRequire.resolve('@tiptap/core')), 'index.js');

// The editor's view needs a DOM; the page's own window stands in for the shell's dictionary store.
const dom = new JSDOM('<!doctype html><body></body>');
const globals = globalThis as unknown as Record<string, unknown>;
for (const name of ['window', 'document', 'navigator', 'MutationObserver', 'Node', 'HTMLElement', 'getComputedStyle', 'DOMParser', 'Element', 'requestAnimationFrame']) {
  globals[name] ??= (dom.window as unknown as Record<string, unknown>)[name];
}
const payload = JSON.stringify({ aff: fs.readFileSync('/usr/share/hunspell/it_IT.aff', 'utf8'), dic: fs.readFileSync('/usr/share/hunspell/it_IT.dic', 'utf8') });
let issued = 0;
(dom.window as unknown as Record<string, unknown>).__SCRIPTOR__ = {
  invoke: async (name: string) => {
    if (name === 'dict_read') return payload;
    issued += 1;
    return { status: 200, body: '{"matches":[]}', location: null };
  },
  listen: async () => () => undefined,
};

const { Editor } = (await import(/* @vite-ignore */ tiptapCore)) as typeof import('@tiptap/core');
const { schemaExtensions } = await import('../web/editor/schema');
const { DEFAULT_APP_SETTINGS, useAppSettings } = await import('../web/document/settings');
const { docText } = await import('../web/document/text');
const { checkWithDictionaries } = await import('../web/language/spelling/dictionaryCheck');
const { repetitionAnalyser, repetitionMarks } = await import('../web/language/proofing/repetitions');
const { documentTextMaps } = await import('../web/language/proofing/ui/textMap');
const { ProofreadExtension, runProofreading } = await import('../web/language/proofing/ui/proofread');
const { chapter } = await import('./typing-scenarios.mjs');

function timed(runs: number, work: () => unknown): number {
  work();
  const times: number[] = [];
  for (let i = 0; i < runs; i++) {
    const started = performance.now();
    work();
    times.push(performance.now() - started);
  }
  return times.sort((a, b) => a - b)[Math.floor(runs / 2)];
}

async function timedAsync(runs: number, work: () => Promise<unknown>): Promise<number> {
  await work();
  const times: number[] = [];
  for (let i = 0; i < runs; i++) {
    const started = performance.now();
    await work();
    times.push(performance.now() - started);
  }
  return times.sort((a, b) => a - b)[Math.floor(runs / 2)];
}

const content = chapter('Lungo', 20_000, 200).content;
const dictionaries = [{ id: 'bench-it', name: 'it_IT', lang: 'it', kind: 'spelling' as const, format: 'hunspell' as const, source: 'it_IT.dic', count: 1, enabled: true, added: 0 }];
useAppSettings.setState({ settings: { ...DEFAULT_APP_SETTINGS, ltServer: 'http://127.0.0.1:9', customDicts: dictionaries }, loaded: true });
const editor = new Editor({ extensions: [...schemaExtensions, ProofreadExtension.configure({ getLang: () => 'it' })], content });
const text = docText(content);

const baseline = timed(20, () => docText(content));
const repetitions = timed(20, () => repetitionMarks(documentTextMaps(editor.state.doc), 'it'));
// As while typing: one paragraph changed since the analyser's last pass.
const analyse = repetitionAnalyser();
analyse(documentTextMaps(editor.state.doc), 'it');
const afterEditTimes: number[] = [];
for (let i = 0; i < 20; i++) {
  editor.commands.insertContentAt(200, 'parola ');
  const started = performance.now();
  analyse(documentTextMaps(editor.state.doc), 'it');
  afterEditTimes.push(performance.now() - started);
}
const afterEdit = afterEditTimes.sort((a, b) => a - b)[10];
// The first pass fills the cache (its requests answer at once, spaced 3.2 s apart); the timed passes find everything there.
const realTimeout = globalThis.setTimeout;
globalThis.setTimeout = ((run: () => void) => realTimeout(run, 0)) as typeof setTimeout;
await runProofreading(editor.view, 'it');
globalThis.setTimeout = realTimeout;
const sentBeforeCached = issued;
const cachedPass = await timedAsync(20, () => runProofreading(editor.view, 'it'));
const dictionaryCheck = await timedAsync(3, () => checkWithDictionaries(text, 'it'));
editor.destroy();

const words = text.split(/\s+/).filter(Boolean).length;
const row = (name: string, ms: number) => console.log(`${name.padEnd(44)} ${ms.toFixed(2).padStart(9)} ms   ${(ms / baseline).toFixed(1).padStart(8)} × docText`);
console.log(`chapter: ${words} words, ${documentTextMaps(editor.state.doc).length} text blocks; ${sentBeforeCached} requests to fill the cache, ${issued - sentBeforeCached} after`);
row('docText pass (baseline)', baseline);
row('repetition analysis, whole chapter', repetitions);
row('repetition analysis after an edit (aim ≤ 30 ms)', afterEdit);
row('proofreading pass, all cached (aim ≤ 10 ms)', cachedPass);
row('checkWithDictionaries, it_IT, whole chapter', dictionaryCheck);
process.exit(0);
