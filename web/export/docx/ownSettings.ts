// What the library has no option for: mirrored margins in the document settings, footnote
// numbers that restart in each section (declared for the whole document) and lists that
// restart at every level they count, not at the first level alone. All are passes, so
// that every later pass (and the pagination engine that reads the trees) sees them as part of the
// document.
import type { IXmlableObject } from 'docx';
import { writerAttributes } from '../../pagination/xmlTree';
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

/**
 * Restarting sections are declared once for the document (the settings, below), which every
 * section without note properties of its own follows; the last section states it again, since
 * LibreOffice takes its note numbering from the last section alone and numbers every note "0" in
 * a later section that states a restart of its own.
 */
export function restartFootnotesPass(tree: IXmlableObject, context: PassContext): IXmlableObject {
  if (context.part !== 'body') return tree;
  const restart = documentFacts(context.document)?.notesRestart ?? [];
  if (!restart.includes(true)) return tree;
  // Section properties stand in document order, the last one at the end of the body.
  const last = restart.length - 1;
  let section = 0;
  return mapElements(tree, (node) => {
    if (elementName(node) !== 'w:sectPr') return undefined;
    return section++ === last && restart[last] ? withFootnoteRestart(node) : node;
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

const attribute = (node: IXmlableObject | undefined, name: string): unknown => (node ? writerAttributes(node)?.[name] : undefined);

const childNamed = (node: IXmlableObject, name: string): IXmlableObject | undefined =>
  elementChildren(node).find((child) => elementName(child) === name);

/** The start of each counted level of a list definition, by level; a bullet counts nothing. */
function countedLevels(abstract: IXmlableObject): [level: unknown, start: unknown][] {
  return elementChildren(abstract)
    .filter((child) => elementName(child) === 'w:lvl' && attribute(childNamed(child, 'w:numFmt'), 'w:val') !== 'bullet')
    .map((level) => [attribute(level, 'w:ilvl'), attribute(childNamed(level, 'w:start'), 'w:val') ?? 1]);
}

const startOverride = (level: unknown, start: unknown): IXmlableObject =>
  element('w:lvlOverride', [{ _attr: { 'w:ilvl': level } }, element('w:startOverride', [{ _attr: { 'w:val': start } }])]);

/**
 * Every list instance starts each counted level of its definition afresh. The library restarts
 * level 0 alone, and the levels of a definition count across all its instances: a numbered list
 * inside a bulleted one, which never has an item at level 0 of its own, would go on from the
 * previous list of the same definition.
 */
export function restartListsPass(tree: IXmlableObject, context: PassContext): IXmlableObject {
  if (context.part !== 'numbering') return tree;
  const children = elementChildren(tree);
  const levels = new Map(children
    .filter((child) => elementName(child) === 'w:abstractNum')
    .map((abstract) => [String(attribute(abstract, 'w:abstractNumId')), countedLevels(abstract)]));
  return element(elementName(tree), children.map((child) => {
    if (elementName(child) !== 'w:num') return child;
    const counted = levels.get(String(attribute(childNamed(child, 'w:abstractNumId'), 'w:val'))) ?? [];
    if (counted.length === 0) return child;
    const own = elementChildren(child).filter((part) => elementName(part) !== 'w:lvlOverride');
    return element('w:num', [...own, ...counted.map(([level, start]) => startOverride(level, start))]);
  }));
}

registerWriterPass(restartFootnotesPass);
registerWriterPass(footnoteDefaultsPass);
registerWriterPass(mirrorMarginsPass);
registerWriterPass(restartListsPass);
