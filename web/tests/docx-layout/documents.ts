// The documents whose page numbers are checked against LibreOffice's layout: each a seed, a font
// and the features it carries, made into a thesis of 10 to 30 pages the same way on every run.
import { createProject } from '../../document/newProject';
import type { Chapter, DocNode, Project } from '../../document/project';

export interface LayoutDocument {
  name: string;
  seed: number;
  /** the thesis font's id */
  font: string;
  chapters: number;
  paragraphsPerChapter: number;
  /** one footnote every this many paragraphs; 0 for none */
  footnoteEvery: number;
  lists: boolean;
  mirrored: boolean;
  paper: 'A4' | 'Letter';
  lineHeight: number;
}

export const LAYOUT_DOCUMENTS: LayoutDocument[] = [
  { name: 'times', seed: 11, font: 'times', chapters: 4, paragraphsPerChapter: 28, footnoteEvery: 3, lists: true, mirrored: false, paper: 'A4', lineHeight: 1.5 },
  { name: 'arial', seed: 23, font: 'arial', chapters: 5, paragraphsPerChapter: 24, footnoteEvery: 0, lists: true, mirrored: true, paper: 'A4', lineHeight: 1.15 },
  { name: 'calibri', seed: 37, font: 'calibri', chapters: 3, paragraphsPerChapter: 34, footnoteEvery: 2, lists: false, mirrored: false, paper: 'Letter', lineHeight: 1.5 },
  { name: 'times-letter', seed: 41, font: 'times', chapters: 6, paragraphsPerChapter: 14, footnoteEvery: 4, lists: true, mirrored: true, paper: 'Letter', lineHeight: 2 },
];

const WORDS = ('la ricerca analizza il rapporto tra fonti documenti e interpretazione storica del periodo moderno '
  + 'attraverso archivi lettere cronache testimonianze e studi recenti sulla lingua parlata').split(' ');

function words(seed: number): (n: number) => string {
  let state = seed;
  const next = () => (state = (state * 1103515245 + 12345) & 0x7fffffff) / 0x7fffffff;
  return (n) => Array.from({ length: n }, () => WORDS[Math.floor(next() * WORDS.length)]).join(' ');
}

/** How many footnotes each chapter of the document has. */
export const notesByChapter = (definition: LayoutDocument): number[] => Array.from({ length: definition.chapters }, () =>
  Array.from({ length: definition.paragraphsPerChapter }, (_, i) => i).filter((i) => hasNote(definition, i)).length);

const hasNote = (definition: LayoutDocument, paragraph: number) =>
  definition.footnoteEvery > 0 && paragraph % definition.footnoteEvery === 1;

export function layoutThesis(definition: LayoutDocument): Project {
  const sentence = words(definition.seed);
  let ids = 0;
  const id = () => `${definition.name}-${ids++}`;
  const text = (value: string): DocNode => ({ type: 'text', text: value });
  const chapters: Chapter[] = Array.from({ length: definition.chapters }, (_, c) => {
    const blocks: DocNode[] = [];
    for (let i = 0; i < definition.paragraphsPerChapter; i++) {
      if (i % 9 === 0) blocks.push({ type: 'heading', attrs: { id: id(), level: i % 18 === 0 ? 2 : 3 }, content: [text(sentence(3 + (i % 4)))] });
      const inline: DocNode[] = [text(sentence(40 + ((i * 7) % 50)))];
      if (hasNote(definition, i)) inline.push({ type: 'footnote', attrs: { id: id(), text: sentence(10 + (i % 15)) } });
      blocks.push({ type: 'paragraph', attrs: { id: id() }, content: inline });
      if (definition.lists && i % 11 === 5) {
        blocks.push({
          type: 'bulletList',
          content: [1, 2, 3].map((n) => ({ type: 'listItem', content: [{ type: 'paragraph', content: [text(sentence(6 + n * 3))] }] })),
        });
      }
    }
    return { id: `${definition.name}-c${c}`, title: sentence(4), numbered: true, content: { type: 'doc', content: blocks } };
  });
  const project = createProject({ title: `Prova ${definition.name}` });
  project.meta = { ...project.meta, font: definition.font, lineHeight: definition.lineHeight, includeToc: true, author: 'Anna Bianchi' };
  project.layout = { ...project.layout, paper: definition.paper, mirrored: definition.mirrored, footerCenter: '{pagina} / {pagine}' };
  project.chapters = chapters;
  return project;
}
