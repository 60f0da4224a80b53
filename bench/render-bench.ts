// The typeset thesis in print mode over the generated 300-page thesis with 200 web links, beside
// the full pass the editor makes (word count, outline, notes index) measured in the same run;
// the QR codes' share of the render is the difference to the same render without codes. A code is
// made once per address in a session: the first render of a thesis's addresses makes them, and
// a render of the same thesis again (the print preview after an edit) reuses them.
// Run from the repository root:
//   node -e "import('./web/node_modules/vite/dist/node/index.js').then((v) => v.runnerImport('./bench/render-bench.ts'))"
import type { DocNode, Project } from '../web/document/project';
import { renderContext, renderThesisHtml } from '../web/export/html';
import { fullPass, generatedThesis, timed } from './generated-thesis';

const LINKS = 200;
const RUNS = 5;

// Every n-th paragraph gets a sentence ending in a link to an address of its own; each edition
// has addresses no other edition has.
function withLinks(project: Project, edition = 0): Project {
  const paragraphs = project.chapters.flatMap((chapter) => chapter.content.content!.filter((node) => node.type === 'paragraph'));
  const every = Math.floor(paragraphs.length / LINKS);
  paragraphs.forEach((paragraph, i) => {
    const n = i / every;
    if (i % every !== 0 || n >= LINKS) return;
    const link: DocNode = {
      type: 'text', text: `fonte ${n}`,
      marks: [{ type: 'link', attrs: { href: `https://archivio${edition}.example.org/documenti/${n}?pagina=${n % 17}` } }],
    };
    paragraph.content = [...paragraph.content!, { type: 'text', text: ' Si veda la ' }, link];
  });
  return project;
}

const project = withLinks(generatedThesis());
const withoutCodes: Project = { ...project, meta: { ...project.meta, qrCodes: 'off' } };

const full = timed(20, () => fullPass(project));
const render = (thesis: Project) => () => {
  if (renderThesisHtml(renderContext(thesis, 'print'), { toc: true }).length === 0) throw new Error('nothing rendered');
};
const print = timed(RUNS, render(project));
const plain = timed(RUNS, render(withoutCodes));
const editions = Array.from({ length: RUNS + 1 }, (_, i) => withLinks(generatedThesis(), i + 1));
const firstPrint = timed(RUNS, (run) => render(editions[run + 1])());
const context = renderContext(project, 'print');
const codes = context.qr.list.length;

console.log(`thesis: ${project.chapters.length} chapters, ${codes} linked addresses with a QR code`);
console.log(`full pass (countWords + buildOutline + buildNotesIndex): ${full.toFixed(1)} ms`);
console.log(`renderThesisHtml, print, first render of its addresses: ${firstPrint.toFixed(1)} ms   (aim ≤ 500 ms)`);
console.log(`  render / full pass:                                  ${(firstPrint / full).toFixed(2)}`);
console.log(`  QR codes' share of the render:                       ${(((firstPrint - plain) / firstPrint) * 100).toFixed(0)} %`);
console.log(`renderThesisHtml, print, rendered again:               ${print.toFixed(1)} ms   (aim ≤ 500 ms)`);
console.log(`  render / full pass:                                  ${(print / full).toFixed(2)}`);
console.log(`  QR codes' share of the render:                       ${(((print - plain) / print) * 100).toFixed(0)} %`);
console.log(`  rendered again / first render:                       ${(print / firstPrint).toFixed(2)}`);
