// What the library has no option for: mirrored margins in the document settings and footnote
// numbers that restart in each section. Both are passes, so that every later pass (and the
// pagination engine that reads the trees) sees them as part of the document.
import type { IXmlableObject } from 'docx';
import {
  documentFacts, element, elementChildren, elementName, mapElements, registerWriterPass, type PassContext,
} from './writerPasses';

const REFERENCES = new Set(['w:headerReference', 'w:footerReference']);

const footnoteRestart = (): IXmlableObject =>
  element('w:footnotePr', [element('w:numRestart', [{ _attr: { 'w:val': 'eachSect' } }])]);

/** After the section's header and footer references, where the schema puts note properties. */
function withFootnoteRestart(sectPr: IXmlableObject): IXmlableObject {
  const children = elementChildren(sectPr);
  let at = 0;
  children.forEach((child, i) => {
    if ('_attr' in child || REFERENCES.has(elementName(child))) at = i + 1;
  });
  return element('w:sectPr', [...children.slice(0, at), footnoteRestart(), ...children.slice(at)]);
}

export function restartFootnotesPass(tree: IXmlableObject, context: PassContext): IXmlableObject {
  if (context.part !== 'body') return tree;
  const restart = documentFacts(context.document)?.notesRestart ?? [];
  if (!restart.includes(true)) return tree;
  // Section properties stand in document order, the last one at the end of the body.
  let section = 0;
  return mapElements(tree, (node) => {
    if (elementName(node) !== 'w:sectPr') return undefined;
    return restart[section++] ? withFootnoteRestart(node) : node;
  });
}

export function mirrorMarginsPass(tree: IXmlableObject, context: PassContext): IXmlableObject {
  if (context.part !== 'settings' || !documentFacts(context.document)?.mirrored) return tree;
  const children = elementChildren(tree);
  const after = children.findIndex((child) => elementName(child) === 'w:displayBackgroundShape');
  const at = after + 1;
  return element(elementName(tree), [...children.slice(0, at), element('w:mirrorMargins', []), ...children.slice(at)]);
}

registerWriterPass(restartFootnotesPass);
registerWriterPass(mirrorMarginsPass);
