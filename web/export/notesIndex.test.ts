import { describe, expect, it } from 'vitest';
import { createProject } from '../document/newProject';
import type { DocNode, Project } from '../document/project';
import { notesIndexOf } from './notesIndex';

const note = (id: string): DocNode => ({ type: 'footnote', attrs: { id, text: 'nota' } });
const content = (text: string, ...notes: DocNode[]): DocNode => ({
  type: 'doc', content: [{ type: 'paragraph', attrs: { id: 'p1' }, content: [{ type: 'text', text }, ...notes] }],
});

/** The project with its second chapter's text replaced, as the store replaces records. */
function withSecondChapter(project: Project, doc: DocNode): Project {
  return { ...project, chapters: project.chapters.map((chapter, i) => (i === 1 ? { ...chapter, content: doc } : chapter)) };
}

describe('notes index of the thesis on screen', () => {
  it('stays the same index for plain typing and renumbers when notes or their rules change', () => {
    let project = withSecondChapter(createProject(), content('uno', note('n1')));
    const index = notesIndexOf(project, null);
    expect(index.numbers.get('n1')).toBe(1);
    project = withSecondChapter(project, content('uno due', note('n1')));
    expect(notesIndexOf(project, null)).toBe(index);
    project = withSecondChapter(project, content('uno due', note('n0'), note('n1')));
    expect([notesIndexOf(project, null).numbers.get('n0'), notesIndexOf(project, null).numbers.get('n1')]).toEqual([1, 2]);
    project = { ...project, meta: { ...project.meta, notesRestart: 'continuous' } };
    expect(notesIndexOf(project, null)).not.toBe(index);
  });
});
