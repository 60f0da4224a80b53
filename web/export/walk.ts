// The one walk over a prepared thesis that every writer shares. The walk knows the node kinds,
// the order of the chapters and where a run of linked text ends; a writer is a mapping with one
// small function per node kind, so HTML, Markdown, text and the office formats read the
// document the same way and differ only in what each kind becomes.
import type { Chapter, DocNode, Project } from '../document/project';

/** The node kinds a writer maps one by one; every other node takes `other`. */
export const NODE_KINDS = [
  'text', 'hardBreak', 'paragraph', 'heading', 'bulletList', 'orderedList', 'listItem', 'blockquote',
  'horizontalRule', 'anchor', 'xref', 'cite', 'footnote', 'figure', 'pdfPage', 'youtube',
] as const;

export type NodeKind = (typeof NODE_KINDS)[number];

const KNOWN_KINDS: ReadonlySet<string> = new Set(NODE_KINDS);

type KindFunction<Out> = (node: DocNode, walk: Walk<Out>) => Out;

export type NodeMapping<Out> = Record<NodeKind | 'other', KindFunction<Out>> & {
  /** Follows the last text node of a run of text linked to one address; label is the run's text. */
  linkEnd(href: string, label: string, walk: Walk<Out>): Out;
  /** What stands between two sibling nodes (see inlineGaps.ts); the writer's nothing for most. */
  between(previous: DocNode, next: DocNode, walk: Walk<Out>): Out;
  /** One chapter: the mapping decides what surrounds its blocks (`walk.children(chapter.content)`). */
  chapter(chapter: Chapter, walk: Walk<Out>): Out;
  join(parts: Out[]): Out;
};

export interface Walk<Out> {
  node(node: DocNode): Out;
  /** The node's children as one sibling list. */
  children(node: DocNode): Out;
  list(nodes: readonly DocNode[]): Out;
}

/** The address of a text node's link mark, or null. */
export function linkHref(node: DocNode | undefined): string | null {
  if (node?.type !== 'text') return null;
  const href = node.marks?.find((mark) => mark.type === 'link')?.attrs?.href;
  return typeof href === 'string' && href !== '' ? href : null;
}

export function walkWith<Out>(mapping: NodeMapping<Out>): Walk<Out> {
  const walk: Walk<Out> = {
    node: (node) => (KNOWN_KINDS.has(node.type) ? mapping[node.type as NodeKind] : mapping.other)(node, walk),
    children: (node) => walk.list(Array.isArray(node.content) ? node.content : []),
    list(nodes) {
      const parts: Out[] = [];
      let label = '';
      nodes.forEach((node, i) => {
        if (i > 0) parts.push(mapping.between(nodes[i - 1], node, walk));
        parts.push(walk.node(node));
        const href = linkHref(node);
        if (href === null) return;
        label += node.text ?? '';
        if (linkHref(nodes[i + 1]) === href) return;
        parts.push(mapping.linkEnd(href, label, walk));
        label = '';
      });
      return mapping.join(parts);
    },
  };
  return walk;
}

/** The whole pass: each given chapter in order, through the mapping's `chapter`. */
export function mapChapters<Out>(chapters: readonly Chapter[], mapping: NodeMapping<Out>): Out[] {
  const walk = walkWith(mapping);
  return chapters.map((chapter) => mapping.chapter(chapter, walk));
}

/** A kind function that keeps only what the node's children give. */
export const descend = <Out>(node: DocNode, walk: Walk<Out>): Out => walk.children(node);

export interface ChapterSelection {
  /** Chapter ids to write; without it, every chapter. */
  chapters?: ReadonlySet<string>;
  /** With a selection, whether the appendix chapters follow it. */
  withAppendix: boolean;
}

/** The chapters an output holds: all, or the selected ones plus (when asked) every appendix chapter. */
export function chaptersToWrite(project: Pick<Project, 'chapters'>, selection: ChapterSelection): Chapter[] {
  const { chapters } = selection;
  if (!chapters) return project.chapters;
  return project.chapters.filter((chapter) => chapters.has(chapter.id) || (selection.withAppendix && chapter.appendix === true));
}
