import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getSchema } from '@tiptap/core';
import { createProject, type DocNode, type Project } from '../document/project';
import { docText } from '../document/text';
import { useAppStore } from '../document/store';
import { schemaExtensions } from './schema';
import { ChapterCommitter, COMMIT_DELAY } from './chapterCommit';

const schema = getSchema(schemaExtensions);
const typed = (text: string) =>
  schema.nodeFromJSON({ type: 'doc', content: [{ type: 'paragraph', attrs: { id: 'pppppppppp' }, content: [{ type: 'text', text }] }] });

const store = () => useAppStore.getState();
const chapterText = (project: Project | null, index: number) => docText(project?.chapters[index].content as DocNode);

describe('the editor commit', () => {
  let committer: ChapterCommitter;
  beforeEach(() => {
    vi.useFakeTimers();
    store().load(createProject(), null);
    committer = new ChapterCommitter(() => {});
  });
  afterEach(() => {
    committer.dispose();
    vi.useRealTimers();
  });

  const targetOf = (index: number) => ({ projectId: store().project!.id, chapterId: store().project!.chapters[index].id, language: null });

  it('reaches the store 300 ms after the last edit, without view attributes', () => {
    committer.schedule(targetOf(1), typed('prima'));
    vi.advanceTimersByTime(COMMIT_DELAY - 1);
    committer.schedule(targetOf(1), typed('prima bozza'));
    vi.advanceTimersByTime(COMMIT_DELAY - 1);
    expect(chapterText(store().project, 1)).toBe('');
    vi.advanceTimersByTime(1);
    expect(chapterText(store().project, 1)).toBe('prima bozza');
    expect(JSON.stringify(store().project!.chapters[1].content)).not.toMatch(/"src"|"pending"|"outdated"/);
    expect(store().dirty).toBe(true);
  });

  it('stores text typed just before a chapter switch in the chapter left', () => {
    committer.schedule(targetOf(1), typed('appena scritto'));
    store().selectChapter(store().project!.chapters[2].id);
    committer.flush();
    expect(chapterText(store().project, 1)).toBe('appena scritto');
    expect(chapterText(store().project, 2)).toBe('');
  });

  it('drops an edit of a thesis that was replaced before the commit ran', () => {
    const first = store().project!;
    committer.schedule(targetOf(1), typed('vecchia tesi'));
    // The same file opened again: same ids, but a fresh load.
    store().load(structuredClone(first), '/tmp/tesi.scriptor');
    vi.advanceTimersByTime(COMMIT_DELAY);
    expect(chapterText(store().project, 1)).toBe('');
    expect(store().dirty).toBe(false);
  });

  it('leaves a frozen thesis alone', () => {
    store().freeze({ at: Date.now(), salt: '0'.repeat(32), pinHash: '0'.repeat(64) });
    committer.schedule(targetOf(1), typed('dopo il congelamento'));
    committer.flush();
    expect(chapterText(store().project, 1)).toBe('');
  });
});
