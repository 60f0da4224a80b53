// What the library has no option for: mirrored margins in the document settings and footnote
// numbers that restart in each section (declared for the whole document too). All are passes, so
// that every later pass (and the pagination engine that reads the trees) sees them as part of the
// document.
import type { IXmlableObject } from 'docx';
import {
  documentFacts, element, elementChildren, elementName, mapElements, registerWriterPass, type PassContext,
} from './writerPasses';

const REFERENCES = new Set(['w:headerReference', 'w:footerReference']);

const restartEachSection = (): IXmlableObject => element('w:numRestart', [{ _attr: { 'w:val': 'eachSect' } }]);

const footnoteRestart = (): IXmlableObject => element('w:footnotePr', [restartEachSection()]);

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

/**
 * The document-wide note properties that go with sections restarting their numbers: the same
 * restart, and the separator notes the library writes (ids -1 and 0), as Word declares them.
 * Their place in the settings is after the field update, before the compatibility block.
 */
export function footnoteDefaultsPass(tree: IXmlableObject, context: PassContext): IXmlableObject {
  if (context.part !== 'settings' || !documentFacts(context.document)?.notesRestart.includes(true)) return tree;
  const children = elementChildren(tree);
  const at = children.findIndex((child) => elementName(child) === 'w:compat');
  const declaration = element('w:footnotePr', [
    restartEachSection(),
    element('w:footnote', [{ _attr: { 'w:id': -1 } }]),
    element('w:footnote', [{ _attr: { 'w:id': 0 } }]),
  ]);
  const before = at < 0 ? children.length : at;
  return element(elementName(tree), [...children.slice(0, before), declaration, ...children.slice(before)]);
}

export function mirrorMarginsPass(tree: IXmlableObject, context: PassContext): IXmlableObject {
  if (context.part !== 'settings' || !documentFacts(context.document)?.mirrored) return tree;
  const children = elementChildren(tree);
  const after = children.findIndex((child) => elementName(child) === 'w:displayBackgroundShape');
  const at = after + 1;
  return element(elementName(tree), [...children.slice(0, at), element('w:mirrorMargins', []), ...children.slice(at)]);
}

registerWriterPass(restartFootnotesPass);
registerWriterPass(footnoteDefaultsPass);
registerWriterPass(mirrorMarginsPass);
