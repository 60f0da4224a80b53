// The three text exports of the generated 300-page thesis, each against the typeset HTML alone
// (renderThesisHtml in the same mode) measured in the same run: what a writer adds on top of
// the render it shares its walk, outline and notes with. Aim: every ratio at most 2.
// Run from the repository root:
//   node -e "import('./web/node_modules/vite/dist/node/index.js').then((v) => v.runnerImport('./bench/export-bench.ts'))"
import { renderContext, renderThesisHtml } from '../web/export/html';
import { exportHtml } from '../web/export/htmlExport';
import { exportMarkdown } from '../web/export/markdown';
import { exportText } from '../web/export/plainText';
import { projectForExport } from '../web/export/prepare';
import { generatedThesis, timed } from './generated-thesis';

const RUNS = 8;
const project = projectForExport(generatedThesis(), 'it');

const nonEmpty = (text: string) => {
  if (text.length === 0) throw new Error('nothing written');
};
const renderWeb = timed(RUNS, () => nonEmpty(renderThesisHtml(renderContext(project, 'web'))));
const renderPrint = timed(RUNS, () => nonEmpty(renderThesisHtml(renderContext(project, 'print'))));
const rows: [string, number, number][] = [
  ['exportHtml / renderThesisHtml (web)', timed(RUNS, () => nonEmpty(exportHtml(project))), renderWeb],
  ['exportMarkdown / renderThesisHtml (print)', timed(RUNS, () => nonEmpty(exportMarkdown(project))), renderPrint],
  ['exportText / renderThesisHtml (print)', timed(RUNS, () => nonEmpty(exportText(project))), renderPrint],
];

console.log(`thesis: ${project.chapters.length} chapters, ratios of the mean of ${RUNS} runs (aim ≤ 2)`);
for (const [label, writer, baseline] of rows) console.log(`  ${label.padEnd(44)} ${(writer / baseline).toFixed(2)}`);
