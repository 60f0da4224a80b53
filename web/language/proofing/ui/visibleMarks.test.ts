// @vitest-environment jsdom
import { Editor, Extension, type JSONContent } from '@tiptap/core';
import { Decoration, DecorationSet } from '@tiptap/pm/view';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { schemaExtensions } from '../../../editor/schema';
import { markLayer, markPlugins, marksOf, showMarks, visibleWindow } from './visibleMarks';

// jsdom lays nothing out: each top-level block stands 100 px high, one under the other, in a
// window 300 px high scrolled by `scrolled` px.
const BLOCK_PX = 100;
const WINDOW_PX = 300;
let scrolled = 0;
let laidOut = true;

beforeEach(() => {
  scrolled = 0;
  laidOut = true;
  vi.spyOn(window, 'innerHeight', 'get').mockReturnValue(WINDOW_PX);
  vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(function (this: Element) {
    const editor = this.closest('.ProseMirror');
    if (!laidOut || !editor) return new DOMRect();
    if (this === editor) return new DOMRect(0, -scrolled, 600, editor.childElementCount * BLOCK_PX);
    const index = [...editor.children].indexOf(this);
    return new DOMRect(0, index * BLOCK_PX - scrolled, 600, BLOCK_PX);
  });
});

const editors: Editor[] = [];
afterEach(() => {
  editors.splice(0).forEach((editor) => editor.destroy());
  vi.restoreAllMocks();
});

const layer = markLayer('test-marks');
const para = (text: string): JSONContent => ({ type: 'paragraph', content: [{ type: 'text', text }] });

/** An editor of `blocks` paragraphs "Blocco N marcato.", with the test layer installed. */
function makeEditor(blocks: number): Editor {
  const editor = new Editor({
    extensions: [...schemaExtensions, Extension.create({ name: 'testMarks', addProseMirrorPlugins: () => markPlugins(layer, {}) })],
    content: { type: 'doc', content: Array.from({ length: blocks }, (_, i) => para(`Blocco ${i} marcato.`)) },
  });
  editors.push(editor);
  return editor;
}

/** One mark over each block's word "marcato", carrying the block's number. */
function markEveryBlock(editor: Editor, looks = (i: number) => `mark mark-${i}`): DecorationSet {
  const decorations: Decoration[] = [];
  editor.state.doc.forEach((node, offset, i) => {
    const from = offset + 1 + node.textContent.indexOf('marcato');
    decorations.push(Decoration.inline(from, from + 'marcato'.length, { class: looks(i) }, { block: i }));
  });
  return DecorationSet.create(editor.state.doc, decorations);
}

/** The blocks whose marks stand in the view as elements, by number. */
const drawnBlocks = (editor: Editor) => [...editor.view.dom.querySelectorAll('.mark')].map((element) => Number(/mark-(\d+)/.exec(element.className)![1]));
const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));
const blockStart = (editor: Editor, index: number) => {
  let start = 0;
  editor.state.doc.forEach((_node, offset, i) => (i === index ? (start = offset) : undefined));
  return start;
};

describe('visibleWindow', () => {
  it.each([
    // Within one window height (300 px) above and below the visible part.
    ['the top of the chapter', 0, 1, [0, 6]],
    ['the middle, blocks cut by both edges', 1050, 1, [7, 16]],
    ['the end', 2750, 1, [24, 29]],
    ['a quarter of a height around the visible part', 1050, 0.25, [9, 14]],
    ['the editor scrolled far out of sight', 9000, 1, null],
  ])('%s', (_, scroll, screens, blocks) => {
    const editor = makeEditor(30);
    scrolled = scroll;
    const window = visibleWindow(editor.view, screens);
    const end = editor.state.doc.content.size;
    expect(window).toEqual(blocks ? { from: blockStart(editor, blocks[0]), to: blockStart(editor, blocks[1] + 1) || end } : { from: end, to: end });
  });

  it('is unknown while the editor is not laid out, and then everything is drawn', () => {
    laidOut = false;
    const editor = makeEditor(30);
    expect(visibleWindow(editor.view, 1)).toBeNull();
    showMarks(editor.view, layer, markEveryBlock(editor));
    expect(drawnBlocks(editor)).toHaveLength(30);
  });
});

describe('the drawn marks', () => {
  it('are those near the visible part, through typing, new marks and scrolling', async () => {
    const editor = makeEditor(30);
    showMarks(editor.view, layer, markEveryBlock(editor));
    expect(marksOf(layer, editor.state).find()).toHaveLength(30);
    expect(drawnBlocks(editor)).toEqual([0, 1, 2, 3, 4, 5, 6]);

    // Typing before a mark moves it; the drawn ones stay the window's.
    editor.commands.insertContentAt(blockStart(editor, 2) + 1, 'Ora ');
    expect(drawnBlocks(editor)).toEqual([0, 1, 2, 3, 4, 5, 6]);
    expect(editor.view.dom.querySelector('.mark-2')?.textContent).toBe('marcato');

    // A pass that changes the marks draws the new ones of the window only.
    showMarks(editor.view, layer, markEveryBlock(editor, (i) => `mark mark-${i} again`));
    expect(editor.view.dom.querySelectorAll('.again')).toHaveLength(7);

    // A small scroll redraws nothing; a longer one draws the blocks come near.
    scrolled = 150;
    document.dispatchEvent(new Event('scroll'));
    await nextFrame();
    expect(drawnBlocks(editor)).toEqual([0, 1, 2, 3, 4, 5, 6]);
    scrolled = 1550;
    document.dispatchEvent(new Event('scroll'));
    await nextFrame();
    expect(drawnBlocks(editor)).toEqual([12, 13, 14, 15, 16, 17, 18, 19, 20, 21]);
    expect(marksOf(layer, editor.state).find()).toHaveLength(30);
  });

  it('keep the elements of blocks whose marks a pass left as they were', () => {
    const editor = makeEditor(30);
    showMarks(editor.view, layer, markEveryBlock(editor));
    const first = editor.view.dom.querySelector('.mark-0');
    // Every decoration is a new object; only the third block's looks different.
    showMarks(editor.view, layer, markEveryBlock(editor, (i) => (i === 2 ? 'mark mark-2 changed' : `mark mark-${i}`)));
    expect(editor.view.dom.querySelector('.mark-0')).toBe(first);
    expect(editor.view.dom.querySelector('.mark-2')?.classList.contains('changed')).toBe(true);
  });
});
