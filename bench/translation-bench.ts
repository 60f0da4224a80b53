// The translation scheduler's bookkeeping on a 100,000-word thesis with two secondary languages,
// everything translated: one unit that finds nothing to do, cold (no hash remembered) and warm,
// the same after a one-block edit, and the language bar's statistics, against a plain hash pass
// over all blocks in the same run.
// Run from the repository root:
//   node -e "import('./web/node_modules/vite/dist/node/index.js').then((v) => v.runnerImport('./bench/translation-bench.ts'))"
import type { Chapter, DocNode, Project } from '../web/document/project';
import { TRANSLATABLE_META_FIELDS } from '../web/document/project';
import { blockHash, canonicalJson, docBlocks, fnv1aHash, languageProgress, stripNodeAttrs } from '../web/document/translations';
import { nextTranslationWork } from '../web/language/translationWork';
import { generatedThesis, timed } from './generated-thesis';

const LANGUAGES = ['en', 'de'];
const RUNS = 20;

function translated(project: Project): Project {
  const chapters = project.chapters.map((chapter): Chapter => {
    const translation = () => ({
      title: `${chapter.title} (tr)`, titleHash: fnv1aHash(chapter.title), titleManual: false,
      blocks: Object.fromEntries(docBlocks(chapter).map((block) => [block.attrs!.id as string, { nodes: [block], hash: blockHash(block), manual: false, engine: 'x', at: 0 }])),
    });
    return { ...chapter, translations: Object.fromEntries(LANGUAGES.map((lang) => [lang, translation()])) };
  });
  const fields = Object.fromEntries(
    TRANSLATABLE_META_FIELDS.filter((field) => String(project.meta[field] ?? '').trim() !== '').map((field) => [field, { text: 'x', hash: fnv1aHash(String(project.meta[field])), manual: false }]),
  );
  return {
    ...project,
    chapters,
    meta: { ...project.meta, languages: { primary: 'it', secondary: LANGUAGES } },
    metaTranslations: Object.fromEntries(LANGUAGES.map((lang) => [lang, fields])),
  };
}

/** The thesis with one word more in one paragraph of its middle chapter: new records on that path only. */
function withOneEdit(project: Project, run: number): Project {
  const index = Math.floor(project.chapters.length / 2);
  const chapter = project.chapters[index];
  const blocks = docBlocks(chapter).slice();
  const at = blocks.findIndex((block) => block.type === 'paragraph');
  const paragraph = blocks[at];
  blocks[at] = { ...paragraph, content: [{ type: 'text', text: `${paragraph.content![0].text} ${run}` }, ...paragraph.content!.slice(1)] };
  const chapters = project.chapters.slice();
  chapters[index] = { ...chapter, content: { ...chapter.content, content: blocks } };
  return { ...project, chapters };
}

const everyone = () => true;
const project = translated(generatedThesis());
const blocks: DocNode[] = project.chapters.flatMap(docBlocks);
const copies = Array.from({ length: RUNS + 1 }, () => structuredClone(project));

const plainPass = timed(RUNS, () => {
  for (const block of blocks) fnv1aHash(canonicalJson(stripNodeAttrs(block, true)));
});
const cold = timed(RUNS, (run) => {
  if (nextTranslationWork(copies[run + 1], null, everyone) !== null) throw new Error('work left in a translated thesis');
});
const warm = timed(RUNS, () => {
  if (nextTranslationWork(project, null, everyone) !== null) throw new Error('work left in a translated thesis');
});
const edited = timed(RUNS, (run) => {
  if (nextTranslationWork(withOneEdit(project, run), null, everyone)?.kind !== 'block') throw new Error('the edited block was not found');
});
const stats = timed(RUNS, () => {
  for (const lang of LANGUAGES) languageProgress(project, lang);
});

const line = (name: string, ms: number, aim = '') => console.log(`${name.padEnd(44)}${ms.toFixed(2).padStart(9)} ms   ratio ${(ms / plainPass).toFixed(3)}${aim}`);
console.log(`${blocks.length} blocks in ${project.chapters.length} chapters, ${LANGUAGES.length} secondary languages; mean of ${RUNS} runs after one warm-up`);
line('plain blockHash pass over all blocks (baseline)', plainPass);
line('unit with nothing to do, cold', cold, '   (aim ≤ 50 ms)');
line('unit with nothing to do, warm', warm, '   (aim ≤ 5 ms)');
line('unit after a one-block edit', edited, '   (aim ≤ 5 ms)');
line('chapterTranslationStats over the thesis', stats);
