// The field results written while the document is packed: the contents are pre-filled on every
// serialisation of the body; with page numbers asked for, sequence numbers and the body's page
// fields follow (the estimate is made there, from the body just built), then each header, footer
// and notes part fills its own fields from the estimate the body stored.
import { bookmarkUniqueNumericId, type Document, type IXmlableObject } from 'docx';
import { serialiseWriterPart } from '../../pagination/model/writerParts';
import type { WriterNode } from '../../pagination/xmlTree';
import {
  createHeadingBookmarkIds, fillPageFields, fillPartPageFields, numberSequenceFields, prefillTableOfContents,
  type FieldContext, type HeadingBookmarkIds, type PageEstimator,
} from './fields';
import { childNamed } from './writerTree';
import { documentFacts, registerWriterPass, type PassContext } from './writerPasses';

const headingIds = new WeakMap<Document, HeadingBookmarkIds>();

function headingIdsOf(document: Document): HeadingBookmarkIds {
  let ids = headingIds.get(document);
  if (!ids) headingIds.set(document, (ids = createHeadingBookmarkIds(bookmarkUniqueNumericId)));
  return ids;
}

function fillBody(tree: WriterNode, document: Document): void {
  const body = childNamed(tree, 'w:body') ?? tree;
  const context: FieldContext = {
    file: document,
    styles: serialiseWriterPart(document, document.Styles) as WriterNode | undefined,
    comments: serialiseWriterPart(document, document.Comments) as WriterNode | undefined,
  };
  prefillTableOfContents(body, context, headingIdsOf(document));
  const estimator = documentFacts(document)?.pageNumbers as PageEstimator | undefined;
  if (!estimator) return;
  numberSequenceFields(body, context);
  fillPageFields(body, context, estimator);
}

export function fieldResultsPass(tree: IXmlableObject, { document, part, relationshipId }: PassContext): IXmlableObject {
  const node = tree as WriterNode;
  if (part === 'body') fillBody(node, document);
  else if (part === 'header' || part === 'footer') fillPartPageFields(node, { file: document }, `rId${relationshipId}`);
  else if (part === 'footnotes' || part === 'endnotes') fillPartPageFields(node, { file: document });
  return tree;
}

registerWriterPass(fieldResultsPass);
