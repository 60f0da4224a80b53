// Word count, outline and notes index over a generated 300-page thesis, and one keystroke-sized
// chapter edit through the store (which rebuilds outline and notes index and books the words).
// Run from the repository root:
//   node -e "import('./web/node_modules/vite/dist/node/index.js').then((v) => v.runnerImport('./bench/text-bench.ts'))"
import { buildNotesIndex } from '../web/export/notes';
import type { DocNode } from '../web/document/project';
import { useAppStore } from '../web/document/store';
import { countWords, docText } from '../web/document/text';
import { CHAPTERS, CITATIONS, FOOTNOTES, fullPass, generatedThesis, timed } from './generated-thesis';

const project = generatedThesis();
const totalWords = project.chapters.reduce((n, c) => n + countWords(docText(c.content)), 0);

const full = timed(20, () => fullPass(project));

const store = useAppStore.getState();
store.load(project, null);
const target = useAppStore.getState().project!.chapters[7];
const edit = timed(50, (run) => {
  const [first, ...rest] = target.content.content!;
  const typed: DocNode = { ...first, content: [{ type: 'text', text: `${docText(first)} parola${run}` }] };
  useAppStore.getState().updateChapter(target.id, { content: { ...target.content, content: [typed, ...rest] } });
});

const notes = buildNotesIndex(project);
console.log(
  `thesis: ${CHAPTERS} chapters, ${totalWords} words, ${[...notes.byChapter.values()].flat().length} notes ` +
    `(${FOOTNOTES} footnotes, ${CITATIONS} citations)`,
);
console.log(`full pass (countWords + buildOutline + buildNotesIndex): ${full.toFixed(2)} ms   (aim ≤ 50 ms)`);
console.log(`one-chapter edit through the store (updateChapter):     ${edit.toFixed(2)} ms   (aim ≤ 5 ms)`);
console.log(`edit / full: ${(edit / full).toFixed(3)}`);
