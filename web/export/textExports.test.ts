import { execFileSync } from 'node:child_process';
import { describe, expect, it } from 'vitest';
import type { DocNode, Project } from '../document/project';
import { createProject } from '../document/newProject';
import { exportMarkdown } from './markdown';
import { exportText } from './plainText';
import { SPACED_URL, WIKI_URL, smallThesis } from './testing/smallThesis';

interface PandocNode {
  t: string;
  c?: unknown;
}

// What a Pandoc-like reader makes of the Markdown: its own document tree.
function pandocTree(markdown: string): PandocNode[] {
  return JSON.parse(execFileSync('pandoc', ['-f', 'markdown', '-t', 'json'], { input: markdown, encoding: 'utf8' })).blocks;
}

function collect(value: unknown, kind: string, found: PandocNode[] = []): PandocNode[] {
  if (Array.isArray(value)) value.forEach((item) => collect(item, kind, found));
  else if (value && typeof value === 'object') {
    if ((value as PandocNode).t === kind) found.push(value as PandocNode);
    Object.values(value).forEach((item) => collect(item, kind, found));
  }
  return found;
}

const strings = (value: unknown) => collect(value, 'Str').map((node) => node.c as string).join(' ');

const oneParagraph = (content: DocNode[]): Project => ({
  ...createProject({ title: 'T' }),
  chapters: [{ id: 'c', title: 'C', numbered: true, content: { type: 'doc', content: [{ type: 'paragraph', content }] } }],
});

describe('Markdown export', () => {
  it('writes the small thesis as its golden file', async () => {
    await expect(exportMarkdown(smallThesis())).toMatchFileSnapshot('./testing/smallThesis.md');
  });

  it('reads back in Pandoc with its links, notes and the typed text intact', () => {
    const tree = pandocTree(exportMarkdown(smallThesis()));
    const targets = collect(tree, 'Link').map((node) => (node.c as [unknown, unknown, [string, string]])[2][0]);
    expect(targets).toContain(WIKI_URL);
    expect(targets).toContain(SPACED_URL.replace('<', '%3C').replace('>', '%3E'));
    expect(targets).toContain('https://www.youtube.com/watch?v=dQw4w9WgXcQ');
    const notes = collect(tree, 'Note');
    expect(notes.map(strings)).toEqual(['Nota con * e [parentesi].', expect.stringContaining('Rossi')]);
    // Nothing became live HTML, a heading, a list or emphasis the student did not write.
    expect(collect(tree, 'RawInline').map((node) => (node.c as string[])[1])).toEqual(['<a id="g-m1">', '</a>']);
    expect(collect(tree, 'RawBlock')).toEqual([]);
    const text = strings(tree);
    expect(text).toContain('<img src=x onerror=alert(1)>');
    expect(text).toContain('<script>alert(2)</script>');
    expect(text).toContain('#hashtag');
    expect(text).toContain('1. non');
    expect(text).toContain('- neanche');
    expect(text).toContain('Un punto *solo*');
    expect(collect(tree, 'Underline')).toEqual([]);
    expect(collect(tree, 'Header').map((node) => strings(node))).toEqual([
      'La lingua & la rete', 'Ringraziamenti', 'Introduzione', '1. Metodo', '1.1 Fonti e dati', '1.1.1 Dettagli', 'Bibliografia',
    ]);
    expect(collect(tree, 'OrderedList').map((node) => (node.c as [[number]])[0][0])).toEqual([3]);
    expect(collect(tree, 'Strikeout')).toHaveLength(1);
    expect(collect(tree, 'Emph').length).toBeGreaterThan(0);
  });

  it.each([
    ['a link target with ")"', [{ type: 'text', text: 'voce', marks: [{ type: 'link', attrs: { href: WIKI_URL } }] }], `[voce](<${WIKI_URL}>)`],
    ['an unsafe link target', [{ type: 'text', text: 'clic', marks: [{ type: 'link', attrs: { href: 'javascript:alert(1)' } }] }], 'clic'],
    ['emphasis around spaces', [{ type: 'text', text: ' forte ', marks: [{ type: 'bold' }] }], '**forte** '],
    ['an entity the reader would decode', [{ type: 'text', text: 'AT&amp;T & co' }], 'AT\\&amp;T & co'],
    ['a line break before a heading marker', [{ type: 'text', text: 'a' }, { type: 'hardBreak' }, { type: 'text', text: '## b' }], 'a  \n\\## b'],
  ])('keeps %s as meant', (_, content, expected) => {
    expect(exportMarkdown(oneParagraph(content as DocNode[]))).toContain(`\n\n${expected}\n`);
  });
});

describe('text export', () => {
  it('writes the small thesis as its golden file', async () => {
    await expect(exportText(smallThesis())).toMatchFileSnapshot('./testing/smallThesis.txt');
  });

  it.each([
    ['Turkish', 'tr', 'istanbul', 'İSTANBUL'],
    ['German', 'de', 'Straße', 'STRASSE'],
    ['Greek', 'el', 'Ελληνικά', 'ΕΛΛΗΝΙΚΑ'],
  ])('upper-cases headings by the rules of %s', (_, lang, title, heading) => {
    const project = { ...oneParagraph([]), chapters: [{ id: 'c', title, numbered: false, content: { type: 'doc', content: [] } }] };
    project.meta = { ...project.meta, languages: { primary: lang, secondary: [] } };
    const lines = exportText(project).split('\n');
    const at = lines.indexOf(heading);
    expect(at).toBeGreaterThan(0);
    expect(lines[at + 1]).toBe('='.repeat(Array.from(heading).length));
  });

  it('underlines by characters, not UTF-16 units, and stops at 60', () => {
    const lines = (title: string) => exportText({ ...oneParagraph([]), chapters: [{ id: 'c', title, numbered: false, content: { type: 'doc', content: [] } }] }).split('\n');
    expect(lines('𝔄𝔟𝔠')).toContain('===');
    expect(lines('x'.repeat(80))).toContain('='.repeat(60));
  });
});
