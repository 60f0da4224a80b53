// @vitest-environment jsdom
import { act, Profiler } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { DocNode } from '../document/project';
import { createProject } from '../document/newProject';
import { useAppStore } from '../document/store';
import { getActiveEditor } from './activeEditor';
import { COMMIT_DELAY } from './chapterCommit';
import { ChapterEditor } from './ChapterEditor';
import { chapterHash, isTampered } from '../export/review/review';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
// jsdom does not scroll.
Element.prototype.scrollTo ??= () => {};

const container = document.createElement('div');
document.body.append(container);
const root = createRoot(container);
const store = () => useAppStore.getState();

const paragraph = (text: string, marks?: DocNode['marks']): DocNode => ({
  type: 'paragraph',
  attrs: { id: 'pppppppppp' },
  content: [{ type: 'text', text, ...(marks ? { marks } : {}) }],
});

describe('the chapter editor', () => {
  afterEach(() => {
    act(() => root.render(null));
    vi.useRealTimers();
  });

  // Damaged or newer chapters: what can be read is shown, the page cannot be edited, and
  // nothing reaches the store.
  it.each([
    ['a node of a newer version', [paragraph('Il mio capitolo'), { type: 'timeline', attrs: { id: 'ssssssssss' } }], 'Il mio capitolo'],
    ['an unknown node in the second paragraph', [paragraph('Primo.'), { type: 'paragraph', content: [{ type: 'formula', content: [{ type: 'text', text: 'Secondo.' }] }] }], 'Primo.Secondo.'],
    ['an unknown block holding paragraphs', [paragraph('Primo.'), { type: 'callout', content: [paragraph('Dentro.')] }], 'Primo.Dentro.'],
    ['a mark the schema lacks', [paragraph('Primo.'), paragraph('Il mio capitolo', [{ type: 'code' }])], 'Primo.Il mio capitolo'],
    ['an empty text node', [{ type: 'paragraph', content: [{ type: 'text', text: '' }] }, paragraph('Il mio capitolo')], 'Il mio capitolo'],
    ['a block inside a line', [{ type: 'paragraph', content: [paragraph('Annidato.')] }], 'Annidato.'],
  ])('shows what it can of a chapter holding %s, and never writes it back', (_name, blocks, shown) => {
    vi.useFakeTimers();
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const project = createProject();
    project.chapters[0].content = { type: 'doc', content: blocks as DocNode[] };
    useAppStore.setState({ toast: null });
    store().load(project, null);
    const stored = structuredClone(store().project!.chapters[0].content);
    act(() => root.render(<ChapterEditor />));

    const editor = getActiveEditor()!;
    expect(editor.state.doc.textContent).toBe(shown);
    expect(editor.isEditable).toBe(false);
    expect(store().toast?.text).toContain('non si può modificare');
    act(() => {
      editor.commands.insertContent('nuovo testo');
      vi.advanceTimersByTime(COMMIT_DELAY);
    });
    expect(store().project!.chapters[0].content).toEqual(stored);
    expect(store().dirty).toBe(false);
  });

  describe('pictures on the web', () => {
    const remote = 'http://example.org/porto.png';
    const figure = (src: string): DocNode => ({ type: 'figure', attrs: { id: 'ffffffffff', src, caption: 'Il porto' } });
    const drawnSources = () => Array.from(container.querySelectorAll('img')).map((img) => img.getAttribute('src'));

    it('draws a stored figure with a web address as a placeholder, without asking for it', () => {
      const fetch = vi.spyOn(window, 'fetch');
      const project = createProject();
      project.chapters[0].content = { type: 'doc', content: [figure(remote)] };
      store().load(project, null);
      act(() => root.render(<ChapterEditor />));
      expect(drawnSources().filter((src) => src && /^https?:/i.test(src))).toEqual([]);
      expect(container.querySelector('.figure-missing')?.textContent).toContain(remote);
      expect(fetch).not.toHaveBeenCalled();
      fetch.mockRestore();
    });

    it('adopts a pasted picture into the image manager once it is downloaded', async () => {
      // A PNG's signature and end, the least a picture file has.
      const png = 'iVBORw0KGgoAAAAASUVORK5CYII=';
      const fetch = vi
        .spyOn(window, 'fetch')
        .mockResolvedValue(new Response(Uint8Array.from(atob(png), (c) => c.charCodeAt(0)), { headers: { 'Content-Type': 'image/png' } }));
      // jsdom decodes no pictures: the manager's size reading is all this needs.
      Object.defineProperty(HTMLImageElement.prototype, 'decode', { value: async () => {}, configurable: true });
      store().load(createProject(), null);
      act(() => root.render(<ChapterEditor />));
      const editor = getActiveEditor()!;
      await act(async () => {
        editor.view.pasteHTML(`<p><img src="${remote}" alt="Il porto"></p>`, new Event('paste') as ClipboardEvent);
      });
      await vi.waitFor(() => expect(store().project!.images).toHaveLength(1));
      const [image] = store().project!.images;
      expect(image).toMatchObject({ name: 'Il porto', src: `data:image/png;base64,${png}`, sourceUrl: remote, license: 'unknown' });
      await vi.waitFor(() => expect(editor.getJSON().content?.find((n) => n.type === 'figure')?.attrs).toMatchObject({ imageId: image.id, src: null }));
      expect(fetch.mock.calls.map(([url]) => url)).toEqual([remote]);
      expect(drawnSources()).toEqual([image.src]);
      fetch.mockRestore();
      delete (HTMLImageElement.prototype as { decode?: unknown }).decode;
    });
  });
});

describe('opening a chapter', () => {
  afterEach(() => act(() => root.render(null)));

  it('stores the block ids it gives without marking the thesis unsaved', () => {
    const project = createProject();
    project.chapters[0].content = { type: 'doc', content: [{ type: 'paragraph', content: [{ type: 'text', text: 'senza id' }] }] };
    store().load(project, '/tmp/t.scriptor');
    act(() => root.render(<ChapterEditor />));

    const [block] = store().project!.chapters[0].content.content!;
    expect(block.attrs?.id).toMatch(/^[\w-]{10}$/);
    expect(store().dirty).toBe(false);
  });

  it('leaves an approved chapter without ids as it was approved, so its fingerprint still matches', async () => {
    const project = createProject();
    const chapter = project.chapters[0];
    chapter.content = { type: 'doc', content: [{ type: 'paragraph', content: [{ type: 'text', text: 'approvato senza id' }] }] };
    chapter.approval = { status: 'approved', hash: await chapterHash(chapter), code: 'AAA-BBB-CCC', sentAt: 1, approvedBy: 'Prof. Bianchi' };
    store().load(project, '/tmp/t.scriptor');
    act(() => root.render(<ChapterEditor />));

    expect(getActiveEditor()!.isEditable).toBe(false);
    expect(store().project!.chapters[0].content).toEqual(chapter.content);
    expect(await isTampered(store().project!.chapters[0])).toBe(false);
  });
});

describe('what redraws the chapter editor', () => {
  afterEach(() => act(() => root.render(null)));

  // Importing a batch of photos, notes or links must not redraw the page of an unchanged chapter.
  it('keeps still while images, notes and resources arrive, and redraws when its chapter changes', () => {
    store().load(createProject(), null);
    let redraws = 0;
    act(() =>
      root.render(
        <Profiler id="editor" onRender={() => (redraws += 1)}>
          <ChapterEditor />
        </Profiler>,
      ),
    );
    redraws = 0;
    act(() => {
      store().addImage({ name: 'foto.jpg', src: 'data:image/png;base64,', width: 4, height: 3, license: '', author: '', sourceUrl: '', licenseUrl: '', licenseVerified: false });
      store().addNote('un appunto');
      store().addResource({ title: 'Un link', url: 'https://example.org/', note: '' });
    });
    expect(store().project!.images).toHaveLength(1);
    expect(redraws).toBe(0);

    const chapter = store().project!.chapters[0];
    act(() => store().updateChapter(chapter.id, { title: 'Un titolo nuovo' }));
    expect(redraws).toBeGreaterThan(0);
    expect(container.querySelector<HTMLInputElement>('.chapter-title')!.value).toBe('Un titolo nuovo');
  });
});
