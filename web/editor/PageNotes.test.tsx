// @vitest-environment jsdom
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DocNode } from '../document/project';
import { createProject } from '../document/newProject';
import { useAppStore } from '../document/store';
import { ChapterEditor } from './ChapterEditor';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
Element.prototype.scrollTo ??= () => {};

const container = document.createElement('div');
document.body.append(container);
const root = createRoot(container);

const LINE_PX = 20;
const footnote = (id: string, text: string): DocNode => ({ type: 'footnote', attrs: { id, text } });

/**
 * jsdom lays nothing out: a field's content height is its number of lines, and every read of it
 * and write of a field's height is logged, so that the order of the two shows how often the
 * engine would have had to lay the page out.
 */
function instrumentFields() {
  const log: ('read' | 'write')[] = [];
  vi.spyOn(HTMLTextAreaElement.prototype, 'scrollHeight', 'get').mockImplementation(function (this: HTMLTextAreaElement) {
    log.push('read');
    return this.value.split('\n').length * LINE_PX;
  });
  const styles = Object.getPrototypeOf(document.createElement('textarea').style) as CSSStyleDeclaration;
  const height = Object.getOwnPropertyDescriptor(styles, 'height')!;
  vi.spyOn(styles, 'height', 'set').mockImplementation(function (this: CSSStyleDeclaration, value: string) {
    log.push('write');
    height.set!.call(this, value);
  });
  /** How many times reads follow writes: each is one layout of the page. */
  const layouts = () => log.filter((entry, i) => entry === 'read' && log[i - 1] !== 'read').length;
  return { log, layouts };
}

const fields = () => Array.from(container.querySelectorAll<HTMLTextAreaElement>('textarea.page-note-text'));

function typeInto(field: HTMLTextAreaElement, text: string) {
  Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')!.set!.call(field, text);
  field.dispatchEvent(new Event('input', { bubbles: true }));
}

describe('the notes under the page', () => {
  beforeEach(() => {
    const project = createProject();
    const texts = ['Una riga.', 'Prima riga\nseconda riga', 'Tre\nrighe\nin tutto'];
    project.chapters[0].content = {
      type: 'doc',
      content: [{ type: 'paragraph', attrs: { id: 'pppppppppp' }, content: [{ type: 'text', text: 'Testo' }, ...texts.map((text, i) => footnote(`nota${i}00000`, text))] }],
    };
    useAppStore.getState().load(project, null);
  });

  afterEach(() => {
    act(() => root.render(null));
    vi.restoreAllMocks();
  });

  it('fits every field to its text with one layout of the page, not one for each field', () => {
    const { layouts } = instrumentFields();
    act(() => root.render(<ChapterEditor />));
    expect(fields().map((field) => field.style.height)).toEqual(['20px', '40px', '60px']);
    expect(layouts()).toBe(1);
  });

  it('refits only the field typed in', () => {
    const { log } = instrumentFields();
    act(() => root.render(<ChapterEditor />));
    log.length = 0;
    const [first, second] = fields();
    act(() => typeInto(first, 'Ora\nsu due righe'));
    expect(first.style.height).toBe('40px');
    expect(second.style.height).toBe('40px');
    expect(log.filter((entry) => entry === 'read')).toHaveLength(1);
  });
});
