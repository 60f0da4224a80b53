import { describe, expect, it } from 'vitest';
import type { BlockTranslation, Chapter, DocNode } from '../document/project';
import { collectManualEdits } from './manualEdits';
import { blockHash, translatedChapterContent } from '../document/translations';

const para = (text: string, attrs: Record<string, unknown> = {}): DocNode => ({
  type: 'paragraph', attrs, ...(text ? { content: [{ type: 'text', text }] } : {}),
});
const auto = (nodes: DocNode[], source: DocNode): BlockTranslation => ({ nodes, hash: blockHash(source), manual: false, engine: 'deepl', at: 1 });

const source = [para('uno', { id: 'b1' }), para('due', { id: 'b2' }), para('tre', { id: 'b3' })];
const chapter: Chapter = {
  id: 'c', title: 'Capitolo', numbered: true, content: { type: 'doc', content: source },
  translations: {
    en: {
      title: '', titleHash: '', titleManual: false,
      blocks: { b1: auto([para('one', { id: 'b1' })], source[0]), b2: auto([para('two', { id: 'b2' })], source[1]) },
    },
  },
};

/** The view as the editor shows it, with some of its top-level nodes replaced. */
function edited(change: (nodes: DocNode[]) => DocNode[]): DocNode {
  const view = translatedChapterContent(chapter, 'en', true);
  return { ...view, content: change([...view.content!]) };
}
const marked = (text: string, block: string, extra: Record<string, unknown> = {}) => para(text, { srcBlock: block, ...extra });

describe('hand corrections in the translation view', () => {
  it.each<[string, (nodes: DocNode[]) => DocNode[], Record<string, string[]>]>([
    ['an untouched view', (n) => n, {}],
    ['a corrected translation', (n) => [marked('one!', 'b1', { id: 'b1' }), n[1], n[2]], { b1: ['one!'] }],
    ['a paragraph split in two', (n) => [n[0], marked('tw', 'b2', { id: 'b2' }), marked('o', 'b2', { id: 'xxxxxxxxxx' }), n[2]], { b2: ['tw', 'o'] }],
    ['a pending block written by hand', (n) => [n[0], n[1], marked('three', 'b3', { pending: true })], { b3: ['three'] }],
    ['a node without marker, joining the block before it', (n) => [n[0], para('aggiunto'), n[1], n[2]], { b1: ['one', 'aggiunto'] }],
    ['a node before every marker, put in front of the first block', (n) => [para('prima'), ...n], { b1: ['prima', 'one'] }],
    ['a translated block deleted', (n) => [n[0], n[2]], { b2: [] }],
    ['trailing empty paragraphs', (n) => [...n, para(''), para('')], {}],
    ['a pending block emptied', (n) => [n[0], n[1], marked('', 'b3', { pending: true })], {}],
  ])('%s', (_name, change, expected) => {
    const edits = collectManualEdits(edited(change), chapter, 'en', 42);
    const texts = Object.fromEntries(Object.entries(edits).map(([id, t]) => [id, t.nodes.map((n) => n.content?.[0]?.text ?? '')]));
    expect(texts).toEqual(expected);
    for (const [id, translation] of Object.entries(edits)) {
      expect(translation).toMatchObject({ manual: true, engine: 'manuale', at: 42, hash: blockHash(source.find((b) => b.attrs?.id === id)!) });
      expect(JSON.stringify(translation.nodes)).not.toMatch(/srcBlock|pending|outdated/);
    }
  });
});
