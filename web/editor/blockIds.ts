import { Extension, type GlobalAttributes } from '@tiptap/core';
import type { Node as PmNode } from '@tiptap/pm/model';
import { Plugin, PluginKey, type EditorState, type Transaction } from '@tiptap/pm/state';
import { newId } from '../document/newProject';

/** Every node of these types carries an `id` that translations and cross-references rely on. */
export const BLOCK_NODE_TYPES: readonly string[] = [
  'heading', 'figure', 'pdfPage', 'surveyReport', 'anchor', 'cite', 'footnote',
  'paragraph', 'bulletList', 'orderedList', 'blockquote', 'horizontalRule', 'youtube',
];

/** Library nodes that get `id` as a global attribute; the own nodes declare it themselves. */
const LIBRARY_BLOCK_TYPES = ['heading', 'paragraph', 'bulletList', 'orderedList', 'blockquote', 'horizontalRule', 'youtube'];

/** Nodes of the translation view that carry the view-only attributes srcBlock, pending and outdated. */
export const VIEW_NODE_TYPES = [
  'paragraph', 'heading', 'bulletList', 'orderedList', 'blockquote', 'horizontalRule',
  'figure', 'youtube', 'pdfPage', 'surveyReport',
];

const BLOCK_TYPE_SET = new Set(BLOCK_NODE_TYPES);

export interface UniqueIdsStorage {
  /**
   * Ids already used elsewhere in the thesis (the other chapters). A block that arrives with one
   * of them (pasted from another chapter) gets a new id, so it can never take over a
   * cross-reference target or a translation that belongs to the original.
   */
  isIdTaken: (id: string) => boolean;
}

declare module '@tiptap/core' {
  interface Storage {
    uniqueIds: UniqueIdsStorage;
  }
}

const booleanDataAttribute = (key: string, name: string) => ({
  default: null,
  parseHTML: (el: HTMLElement) => (el.hasAttribute(name) ? el.getAttribute(name) !== 'false' : null),
  renderHTML: (attrs: Record<string, unknown>) => (attrs[key] ? { [name]: 'true' } : {}),
});

/** The data-id HTML attribute: parsed when present, rendered only when set. */
export const idAttribute = {
  default: null,
  parseHTML: (el: HTMLElement) => el.getAttribute('data-id') || null,
  renderHTML: (attrs: Record<string, unknown>) => (attrs.id ? { 'data-id': String(attrs.id) } : {}),
};

/** Positions of the blocks whose id is missing, reserved, or met earlier in document order. */
export function blocksNeedingIds(doc: PmNode, isIdTaken: (id: string) => boolean): number[] {
  const seen = new Set<string>();
  const positions: number[] = [];
  doc.descendants((node, pos) => {
    if (!BLOCK_TYPE_SET.has(node.type.name)) return;
    const id = node.attrs.id as string | null | undefined;
    if (!id || seen.has(id) || isIdTaken(id)) positions.push(pos);
    else seen.add(id);
  });
  return positions;
}

/** The transaction that gives those blocks new ids, kept out of the undo history; null when none lacks one. */
export function repairIds(state: EditorState, isIdTaken: (id: string) => boolean): Transaction | null {
  const positions = blocksNeedingIds(state.doc, isIdTaken);
  if (positions.length === 0) return null;
  const tr = state.tr;
  // setNodeAttribute keeps positions stable, so the collected ones stay valid.
  for (const pos of positions) tr.setNodeAttribute(pos, 'id', newId());
  // The repair is not an edit of the user's: undo must skip over it.
  return tr.setMeta('addToHistory', false);
}

export const uniqueIdsKey = new PluginKey('uniqueIds');

export const uniqueIds = Extension.create<Record<string, never>, UniqueIdsStorage>({
  name: 'uniqueIds',

  addStorage() {
    return { isIdTaken: () => false };
  },

  addGlobalAttributes(): GlobalAttributes {
    return [
      { types: LIBRARY_BLOCK_TYPES, attributes: { id: idAttribute } },
      {
        types: VIEW_NODE_TYPES,
        attributes: {
          // Not src: figures and videos use that name for their own address.
          srcBlock: {
            default: null,
            parseHTML: (el: HTMLElement) => el.getAttribute('data-src') || null,
            renderHTML: (attrs: Record<string, unknown>) => (attrs.srcBlock ? { 'data-src': String(attrs.srcBlock) } : {}),
          },
          pending: booleanDataAttribute('pending', 'data-pending'),
          outdated: booleanDataAttribute('outdated', 'data-outdated'),
        },
      },
    ];
  },

  addProseMirrorPlugins() {
    const storage = this.storage;
    return [
      new Plugin({
        key: uniqueIdsKey,
        appendTransaction(transactions, _old, state) {
          return transactions.some((tr) => tr.docChanged) ? repairIds(state, storage.isIdTaken) : null;
        },
      }),
    ];
  },
});
