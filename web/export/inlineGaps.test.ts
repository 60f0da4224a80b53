import { execFileSync } from 'node:child_process';
import JSZip from 'jszip';
import { describe, expect, it } from 'vitest';
import { createProject } from '../document/newProject';
import type { CitationStyleId, DocNode, Project } from '../document/project';
import { exportDocx } from './docx';
import { renderContext, renderThesisHtml } from './html';
import { exportMarkdown } from './markdown';
import { exportOdt } from './odt';
import { exportText } from './plainText';
import { emptySource } from './sources';

const text = (value: string): DocNode => ({ type: 'text', text: value });
const footnote = (id: string): DocNode => ({ type: 'footnote', attrs: { id, text: `La nota ${id}.` } });
const cite = (id: string): DocNode => ({ type: 'cite', attrs: { id, sourceId: 'kullback', locator: '12–15' } });

/** A word with a citation typed right after it, and a word with two notes side by side. */
function thesis(citationStyle: CitationStyleId): Project {
  const base = createProject({ title: 'Informazione', author: 'Anna Rossi' });
  return {
    ...base,
    meta: { ...base.meta, citationStyle, includeToc: false },
    sources: [{
      ...emptySource(), id: 'kullback', type: 'book', title: 'Information Theory and Statistics', year: '1959',
      publisher: 'Dover', place: 'New York', authors: [{ family: 'Kullback', given: 'Solomon' }],
    }],
    chapters: [{
      id: 'c1', title: 'Entropia', numbered: true, content: {
        type: 'doc', content: [
          { type: 'paragraph', content: [text('Si legge nel reprint'), cite('k1'), text('.')] },
          { type: 'paragraph', content: [text('Ne parla il'), footnote('n1'), footnote('n2'), text(' secondo capitolo.')] },
        ],
      },
    }],
  };
}

// Each output read as its reader sees it: superscript text between carets ("^1,2^"), tags gone.
const superscripts = (marked: string) => marked.replace(/\^\^/g, '');

function htmlAsRead(html: string): string {
  return superscripts(html.replace(/<sup\b[^>]*>/g, '^').replace(/<\/sup>/g, '^').replace(/<[^>]+>/g, '').replace(/&nbsp;|\u00a0/g, ' '));
}

async function docxAsRead(project: Project): Promise<string> {
  const xml = await (await JSZip.loadAsync(await exportDocx(project))).file('word/document.xml')!.async('string');
  const runs = [...xml.matchAll(/<w:r>(.*?)<\/w:r>/gs)].map(([, run]) => {
    const note = /<w:footnoteReference w:id="(\d+)"\/>/.exec(run);
    if (note) return `^${note[1]}^`;
    const words = [...run.matchAll(/<w:t(?: [^>]*)?>([^<]*)<\/w:t>/g)].map((m) => m[1]).join('');
    return run.includes('<w:vertAlign w:val="superscript"/>') ? `^${words}^` : words;
  });
  return superscripts(runs.join(''));
}

async function odtAsRead(project: Project): Promise<string> {
  const xml = await (await JSZip.loadAsync(await exportOdt(project))).file('content.xml')!.async('string');
  return superscripts(xml
    .replace(/<text:note-body>.*?<\/text:note-body>/g, '')
    .replace(/<text:note-citation>(.*?)<\/text:note-citation>/g, '^$1^')
    .replace(/<text:span text:style-name="T_sup">(.*?)<\/text:span>/g, '^$1^')
    .replace(/<text:s(?: text:c="(\d+)")?\/>/g, (_, count?: string) => ' '.repeat(Number(count ?? 1)))
    .replace(/<[^>]+>/g, ''));
}

// Markdown as Pandoc turns it into a page.
const markdownAsRead = (project: Project) =>
  htmlAsRead(execFileSync('pandoc', ['-f', 'markdown', '-t', 'html', '--wrap=none'], { input: exportMarkdown(project), encoding: 'utf8' }));

const OUTPUTS: readonly (readonly [string, (project: Project) => string | Promise<string>])[] = [
  ['the printed page', (project) => htmlAsRead(renderThesisHtml(renderContext(project, 'print')).replace(/<span class="gx-fn"><span class="gx-fn-num">\d+<\/span>.*?<\/span>/g, ''))],
  ['the web page', (project) => htmlAsRead(renderThesisHtml(renderContext(project, 'web')))],
  ['Word', docxAsRead],
  ['OpenDocument', odtAsRead],
  ['Markdown', markdownAsRead],
  ['plain text', exportText],
];

describe('what stands between inline calls', () => {
  const authorDate = [
    ['apa', 'reprint (Kullback, 1959, pp. 12–15).'],
    ['mla', 'reprint (Kullback 12–15).'],
    ['iso690', 'reprint (Kullback, 1959, pp. 12–15).'],
  ] as const;

  it.each(OUTPUTS.flatMap(([output, read]) => authorDate.map(([style, expected]) => [output, style, read, expected] as const)))(
    '%s in %s sets a space between a word and the citation after it',
    async (_output, style, read, expected) => {
      expect(await read(thesis(style))).toContain(expected);
    },
  );

  it.each(OUTPUTS.filter(([output]) => output !== 'plain text'))('%s separates two notes side by side with a superscript comma', async (_output, read) => {
    const seen = await read(thesis('umanistico'));
    expect(seen).toContain('il^2,3^ secondo');
    // A note style's citation is a note call itself: no space is set before it.
    expect(seen).toContain('reprint^');
  });

  it('plain text keeps its bracketed calls apart as they are', () => {
    expect(exportText(thesis('umanistico'))).toContain('il[2][3] secondo');
  });
});
