import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getSchema } from '@tiptap/core';
import type { DocNode, Project } from '../document/project';
import { createProject } from '../document/newProject';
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
  let stop: () => void;
  beforeEach(() => {
    vi.useFakeTimers();
    store().load(createProject(), null);
    committer = new ChapterCommitter(() => {});
    stop = committer.start();
  });
  afterEach(() => {
    stop();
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

  it('keeps the own addresses of figures and videos', () => {
    const figure = { type: 'figure', attrs: { id: 'ffffffffff', src: 'data:image/png;base64,AA==', caption: 'Porto' } };
    const video = { type: 'youtube', attrs: { id: 'yyyyyyyyyy', src: 'https://www.youtube.com/watch?v=abc', srcBlock: 'yyyyyyyyyy' } };
    committer.schedule(targetOf(1), schema.nodeFromJSON({ type: 'doc', content: [figure, video] }));
    committer.flush();
    const [storedFigure, storedVideo] = store().project!.chapters[1].content.content!;
    expect([storedFigure.attrs?.src, storedVideo.attrs?.src]).toEqual([figure.attrs.src, video.attrs.src]);
    expect(storedVideo.attrs).not.toHaveProperty('srcBlock');
  });

  it('keeps edits of a translation view as manual translations counted for that language', () => {
    store().load(createProject({ languages: { primary: 'it', secondary: ['en'] } }), null);
    const chapter = store().project!.chapters[1];
    store().updateChapter(chapter.id, { content: { type: 'doc', content: [{ type: 'paragraph', attrs: { id: 'pppppppppp' }, content: [{ type: 'text', text: 'testo originale' }] }] } });
    const primaryStats = store().project!.stats.buckets;
    const view = schema.nodeFromJSON({
      type: 'doc',
      content: [{ type: 'paragraph', attrs: { id: 'pppppppppp', srcBlock: 'pppppppppp', pending: true }, content: [{ type: 'text', text: 'the original text here' }] }],
    });
    committer.schedule({ projectId: store().project!.id, chapterId: chapter.id, language: 'en' }, view);
    committer.flush();
    const stored = store().project!;
    expect(stored.chapters[1].translations?.en?.blocks.pppppppppp).toMatchObject({
      manual: true,
      engine: 'manuale',
      nodes: [{ type: 'paragraph', attrs: { id: 'pppppppppp' }, content: [{ type: 'text', text: 'the original text here' }] }],
    });
    expect(docText(stored.chapters[1].content)).toBe('testo originale');
    expect(Object.values(stored.stats.byLang.en.buckets).reduce((sum, b) => sum + b.a, 0)).toBe(4);
    expect(stored.stats.buckets).toEqual(primaryStats);
  });

  it('leaves a frozen thesis alone', () => {
    store().freeze({ at: Date.now(), salt: '0'.repeat(32), pinHash: '0'.repeat(64) });
    committer.schedule(targetOf(1), typed('dopo il congelamento'));
    committer.flush();
    expect(chapterText(store().project, 1)).toBe('');
  });
});
