// @vitest-environment jsdom
// The language chooser that printing and exporting share: each language with its share of
// translation, every language at once where asked, and a warning for what is not translated.
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createProject } from '../document/newProject';
import type { Chapter, ChapterTranslation, DocNode, Project } from '../document/project';
import { blockHash } from '../document/translations';
import { LanguageSelect } from './LanguageSelect';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const container = document.createElement('div');
document.body.append(container);
const root = createRoot(container);
afterEach(() => act(() => root.render(null)));

const blocks: DocNode[] = ['uno', 'due', 'tre', 'quattro'].map((text, i) => ({ type: 'paragraph', attrs: { id: `b${i}` }, content: [{ type: 'text', text }] }));
/** The first `count` blocks translated, and the title. */
const translatedUpTo = (count: number): ChapterTranslation => ({
  title: 'Title', titleHash: '', titleManual: true,
  blocks: Object.fromEntries(blocks.slice(0, count).map((block, i) => [`b${i}`, { nodes: [block], hash: blockHash(block), manual: false, engine: 'deepl', at: 0 }])),
});

/** Italian with English three quarters translated and German whole. */
function thesis(secondary = ['en', 'de']): Project {
  const project = createProject({ title: 'La città', languages: { primary: 'it', secondary } });
  const chapter = { id: 'c1', title: 'Capitolo', numbered: true, content: { type: 'doc', content: blocks }, translations: { en: translatedUpTo(3), de: translatedUpTo(4) } } as Chapter;
  return { ...project, chapters: [chapter] };
}

function render(value: string, allowAll = false, project = thesis()) {
  const onChange = vi.fn();
  act(() => root.render(<LanguageSelect project={project} value={value} onChange={onChange} allowAll={allowAll} />));
  return onChange;
}

const options = () => [...container.querySelectorAll('option')].map((option) => option.textContent);
const warning = () => container.querySelector('[role="note"]')?.textContent ?? null;

describe('the language chooser', () => {
  it('names the primary language and the translated share of the others, and all of them where asked', () => {
    render('it', true);
    expect(options()).toEqual(['Italiano · principale', 'Inglese · 75%', 'Tedesco · 100%', 'Tutte le lingue (3 file)']);
    render('it');
    expect(options()).toEqual(['Italiano · principale', 'Inglese · 75%', 'Tedesco · 100%']);
  });

  it.each([
    ['it', null],
    ['de', null],
    ['en', 'Traduzione non completa in: Inglese. Le parti mancanti restano nella lingua principale.'],
    ['all', 'Traduzione non completa in: Inglese. Le parti mancanti restano nella lingua principale.'],
  ])('warns of an incomplete translation when %s is chosen: %s', (value, expected) => {
    render(value, true);
    expect(warning()).toBe(expected);
  });

  it('answers the language chosen', () => {
    const onChange = render('it', true);
    const select = container.querySelector('select')!;
    act(() => {
      select.value = 'de';
      select.dispatchEvent(new Event('change', { bubbles: true }));
    });
    expect(onChange).toHaveBeenCalledWith('de');
  });

  it('shows nothing for a thesis in one language', () => {
    render('it', true, thesis([]));
    expect(container.innerHTML).toBe('');
  });
});
