// The field results of a Word document written by the DOCX writer: page references, page counts
// and section page counts from the pagination engine's estimate, first in the body, then in each
// header, footer and notes part from the estimate the body stored. The writer's serialisation
// calls these in order: pre-fill the contents, number sequences, fill the body, fill the parts.
import type { WriterNode } from '../../pagination/xmlTree';
import { walkFields, type ParagraphHooks } from './fieldWalk';
import { fieldResult, parsePageField, type PageEstimate, type ResultSources } from './pageFields';
import { childNamed, childrenOf, tree } from './writerTree';

export { formatPageNumber, parsePageField, fieldResult, type PageEstimate, type PageField } from './pageFields';
export { walkFields, type WalkContext } from './fieldWalk';
export { numberSequenceFields, parseSequenceField } from './sequenceFields';
export {
  createHeadingBookmarkIds, prefillTableOfContents, registerTableOfContents, type HeadingBookmarkIds,
  type TableOfContentsRegistration,
} from './tableOfContents';

/** What the field passes need of one serialisation of the writer's document. */
export interface FieldContext {
  /** the writer's document object: the estimate is kept against it, and goes with it */
  file: object;
  /** the styles part's tree */
  styles?: WriterNode;
  /** the comments part's tree, whose sequence identifiers the body leaves alone */
  comments?: WriterNode;
}

export type PageEstimator<C extends FieldContext = FieldContext> = (body: WriterNode, context: C) => PageEstimate;

interface StoredPages {
  estimate: PageEstimate;
  /** page counts by header or footer relationship id ("rId" + the writer's id) */
  partPageCounts: Map<string, number | undefined>;
}

const stored = new WeakMap<object, StoredPages>();

const REFERENCE_KINDS = ['w:headerReference', 'w:footerReference'];

/** Every section's properties in the body, in document order: those that end paragraphs, then the body's own. */
function sectionProperties(body: WriterNode): WriterNode[] {
  const found: WriterNode[] = [];
  const visit = (node: WriterNode) => {
    for (const child of childrenOf(node)) {
      const name = tree.nameOf(child);
      if (name === 'w:sectPr') found.push(child);
      else if (name === 'w:p') {
        const own = childNamed(childNamed(child, 'w:pPr'), 'w:sectPr');
        if (own !== undefined) found.push(own);
      } else if (name === 'w:sdt' || name === 'w:sdtContent' || name === 'w:customXml') visit(child);
    }
  };
  visit(body);
  return found;
}

/**
 * The page count of the sections that use each header and footer. A section that gives no part of
 * a kind and type uses the one before it; a part whose sections differ, or one of which has no
 * count, gets no count.
 */
export function partPageCounts(body: WriterNode, sectionPageCounts: readonly (number | undefined)[] = []): Map<string, number | undefined> {
  const counts = new Map<string, number | undefined>();
  const inherited = new Map<string, string>();
  sectionProperties(body).forEach((section, index) => {
    for (const reference of childrenOf(section)) {
      const kind = tree.nameOf(reference);
      const id = tree.attributeOf(reference, 'r:id');
      if (!kind || !REFERENCE_KINDS.includes(kind) || id === undefined) continue;
      inherited.set(`${kind} ${tree.attributeOf(reference, 'w:type') ?? 'default'}`, id);
    }
    const count = sectionPageCounts[index];
    for (const id of new Set(inherited.values())) {
      const known = counts.has(id);
      const before = counts.get(id);
      counts.set(id, !known ? count : before === count ? before : undefined);
    }
  });
  return counts;
}

function countingRelatives(relativePositions: PageEstimate['relativePositions']): (bookmark: string) => string | undefined {
  const taken = new Map<string, number>();
  return (bookmark) => {
    const n = taken.get(bookmark) ?? 0;
    taken.set(bookmark, n + 1);
    return relativePositions?.get(bookmark)?.[n];
  };
}

function fillWith(part: WriterNode, sources: () => ResultSources, hooks?: ParagraphHooks<WriterNode>): void {
  walkFields(tree, part, (instruction, context) => {
    const field = parsePageField(instruction);
    return field ? fieldResult(field, context, sources()) : undefined;
  }, hooks);
}

/** The body's page fields from one call of the estimator, which is stored for the parts that follow. */
export function fillPageFields<C extends FieldContext>(body: WriterNode, context: C, estimator: PageEstimator<C>): void {
  const estimate = estimator(body, context);
  const sectionCounts = estimate.sectionPageCounts ?? [];
  let section = 0;
  const nextRelativeText = countingRelatives(estimate.relativePositions);
  fillWith(body, () => ({ estimate, sectionPageCount: sectionCounts[section], nextRelativeText }), {
    afterParagraph(paragraph) {
      if (childNamed(childNamed(paragraph, 'w:pPr'), 'w:sectPr') !== undefined) section++;
    },
  });
  stored.set(context.file, { estimate, partPageCounts: partPageCounts(body, sectionCounts) });
}

/**
 * A header's or footer's page fields (with its relationship id, "rId" + the writer's id) or a notes
 * part's (without), from the estimate the body stored. Notes show relative references as "on page N".
 */
export function fillPartPageFields(part: WriterNode, context: FieldContext, relationshipId?: string): void {
  const pages = stored.get(context.file);
  if (!pages || !tree.contentOf(part)?.length) return;
  const { estimate } = pages;
  const sources: ResultSources = {
    estimate,
    sectionPageCount: relationshipId === undefined ? undefined : pages.partPageCounts.get(relationshipId),
    nextRelativeText(bookmark) {
      const shown = relationshipId === undefined ? estimate.bookmarks.get(bookmark) : undefined;
      return shown === undefined ? undefined : `on page ${shown}`;
    },
  };
  fillWith(part, () => sources);
}
