// The generated thesis the benchmarks share: about 300 pages in 20 chapters with headings,
// figures, footnotes and citations, the same document on every run.
import { createProject } from '../web/document/newProject';
import type { Chapter, DocNode, Project, Source } from '../web/document/project';
import { buildOutline, countWords, docText } from '../web/document/text';
import { buildNotesIndex } from '../web/export/notes';
import { fillerWords } from './filler.mjs';

export const CHAPTERS = 20;
/** About 300 pages; a smaller thesis takes fewer words and keeps the mix. */
export const WORDS = 100_000;
export const FOOTNOTES = 800;
export const CITATIONS = 400;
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

function thesis(words: number): Chapter[] {
  const paragraphs = Math.round(words / WORDS_PER_PARAGRAPH);
  const perChapter = Math.ceil(paragraphs / CHAPTERS);
  const [footnoteCount, citationCount] = [FOOTNOTES, CITATIONS].map((n) => Math.round((n * words) / WORDS));
  let footnotes = 0;
  let citations = 0;
  let made = 0;
  return Array.from({ length: CHAPTERS }, (_, c) => {
    const blocks: DocNode[] = [];
    for (let i = 0; i < perChapter && made < paragraphs; i++, made++) {
      if (i % 12 === 0) blocks.push({ type: 'heading', attrs: { id: id(), level: i % 24 === 0 ? 2 : 3 }, content: [{ type: 'text', text: sentence(4) }] });
      if (i % 40 === 20) blocks.push({ type: 'figure', attrs: { id: id(), caption: sentence(6), imageId: null } });
      const inline: DocNode[] = [{ type: 'text', text: sentence(WORDS_PER_PARAGRAPH) }];
      if (footnotes < (footnoteCount * made) / paragraphs) {
        inline.push({ type: 'footnote', attrs: { id: id(), text: sentence(12) } });
        footnotes++;
      }
      if (citations < (citationCount * made) / paragraphs) {
        inline.push({ type: 'cite', attrs: { id: id(), sourceId: `s${citations % SOURCES}`, locator: String(10 + (citations % 90)) } });
        citations++;
      }
      blocks.push({ type: 'paragraph', attrs: { id: id() }, content: inline });
    }
    return { id: `c${c}`, title: `Capitolo ${c + 1}`, numbered: true, content: { type: 'doc', content: blocks } };
  });
}

/** Mean milliseconds of one run, after one warm-up run. */
export function timed(runs: number, work: (run: number) => void): number {
  work(-1); // warm-up
  const start = performance.now();
  for (let i = 0; i < runs; i++) work(i);
  return (performance.now() - start) / runs;
}

export function generatedThesis(words = WORDS): Project {
  return { ...createProject({ title: 'Banco di prova' }), chapters: thesis(words), sources: sources() };
}

/** The editor's full pass over a thesis: word count, outline and notes index, the baseline of the text benches. */
export function fullPass(project: Project): void {
  let words = 0;
  for (const chapter of project.chapters) words += countWords(docText(chapter.content)) + countWords(chapter.title);
  buildOutline(project.chapters, 'it');
  buildNotesIndex(project);
  if (words === 0) throw new Error('empty thesis');
}
