// Word count, outline and notes index over a generated 300-page thesis, and one keystroke-sized
// chapter edit through the store (which rebuilds outline and notes index and books the words).
// Run from the repository root:
//   node -e "import('./web/node_modules/vite/dist/node/index.js').then((v) => v.runnerImport('./bench/text-bench.ts'))"
import { buildNotesIndex } from '../web/export/notes';
import { createProject, type Chapter, type DocNode, type Source } from '../web/document/project';
import { useAppStore } from '../web/document/store';
import { buildOutline, countWords, docText } from '../web/document/text';
import { fillerWords } from './filler.mjs';

const CHAPTERS = 20;
const WORDS = 100_000;
const FOOTNOTES = 800;
const CITATIONS = 400;
const SOURCES = 120;
const WORDS_PER_PARAGRAPH = 60;


const sentence = fillerWords(1);
let nextId = 0;
const id = () => `b${(nextId++).toString(36).padStart(9, '0')}`;

function sources(): Source[] {
  return Array.from({ length: SOURCES }, (_, i) => ({
    id: `s${i}`, createdAt: 0, type: i % 3 === 0 ? 'article' : 'book',
    authors: [{ family: `Autore${i}`, given: 'Nome' }], editors: [], title: `Titolo dell'opera ${i}`,
    container: i % 3 === 0 ? 'Rivista storica' : '', publisher: 'Editore', place: 'Roma', year: String(1950 + (i % 70)),
    volume: '', issue: '', pages: '', edition: '', doi: '', isbn: '', url: '', accessed: '', institution: '', note: '',
  }));
}

function thesis(): Chapter[] {
  const paragraphs = Math.round(WORDS / WORDS_PER_PARAGRAPH);
  const perChapter = Math.ceil(paragraphs / CHAPTERS);
  let footnotes = 0;
  let citations = 0;
  let made = 0;
  return Array.from({ length: CHAPTERS }, (_, c) => {
    const blocks: DocNode[] = [];
    for (let i = 0; i < perChapter && made < paragraphs; i++, made++) {
      if (i % 12 === 0) blocks.push({ type: 'heading', attrs: { id: id(), level: i % 24 === 0 ? 2 : 3 }, content: [{ type: 'text', text: sentence(4) }] });
      if (i % 40 === 20) blocks.push({ type: 'figure', attrs: { id: id(), caption: sentence(6), imageId: null } });
      const inline: DocNode[] = [{ type: 'text', text: sentence(WORDS_PER_PARAGRAPH) }];
      if (footnotes < (FOOTNOTES * made) / paragraphs) {
        inline.push({ type: 'footnote', attrs: { id: id(), text: sentence(12) } });
        footnotes++;
      }
      if (citations < (CITATIONS * made) / paragraphs) {
        inline.push({ type: 'cite', attrs: { id: id(), sourceId: `s${citations % SOURCES}`, locator: String(10 + (citations % 90)) } });
        citations++;
      }
      blocks.push({ type: 'paragraph', attrs: { id: id() }, content: inline });
    }
    return { id: `c${c}`, title: `Capitolo ${c + 1}`, numbered: true, content: { type: 'doc', content: blocks } };
  });
}

function timed(runs: number, work: (run: number) => void): number {
  work(-1); // warm-up
  const start = performance.now();
  for (let i = 0; i < runs; i++) work(i);
  return (performance.now() - start) / runs;
}

const project = { ...createProject({ title: 'Banco di prova' }), chapters: thesis(), sources: sources() };
const totalWords = project.chapters.reduce((n, c) => n + countWords(docText(c.content)), 0);

const full = timed(20, () => {
  let words = 0;
  for (const chapter of project.chapters) words += countWords(docText(chapter.content)) + countWords(chapter.title);
  buildOutline(project.chapters, 'it');
  buildNotesIndex(project);
  if (words === 0) throw new Error('empty thesis');
});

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
