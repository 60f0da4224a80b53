// Content controls bound to custom XML: Word rewrites them from the bound value when it opens the
// document. A control whose text already equals that value loses its binding; one that does not
// keeps it, and the layout cannot know what Word will show there.
import { attributeOf, childNamed, contentOf, nameOf, textOf, type XmlElement } from '../xmlTree';

const PLAIN_CONTENT = new Set([
  'w:r', 'w:rPr', 'w:t', 'w:proofErr', 'w:bookmarkStart', 'w:bookmarkEnd', 'w:p', 'w:pPr', 'w:lastRenderedPageBreak',
]);

function isPlainText(content: XmlElement | undefined): boolean {
  return contentOf(content).every((child) => {
    if (!PLAIN_CONTENT.has(nameOf(child))) return false;
    // Properties may hold anything; the rest must be plain all the way down.
    return nameOf(child) === 'w:rPr' || nameOf(child) === 'w:pPr' || isPlainText(child);
  });
}

function allText(element: XmlElement): string {
  if (nameOf(element) === 'w:t') return textOf(element);
  return textOf(element) + contentOf(element).map(allText).join('');
}

function documentText(element: XmlElement): string {
  const paragraphs = nameOf(element) === 'w:p' ? [element] : contentOf(element).filter((c) => nameOf(c) === 'w:p');
  if (paragraphs.length) return paragraphs.map(runText).join('\n');
  return runText(element);
}

function runText(element: XmlElement): string {
  return contentOf(element).map((child) => (nameOf(child) === 'w:t' ? textOf(child) : nameOf(child) === 'w:rPr' ? '' : runText(child))).join('');
}

function prefixMappings(text: string): Map<string, string> {
  return new Map(Array.from(text.matchAll(/xmlns:([\w.-]+)\s*=\s*(['"])(.*?)\2/g), (m) => [m[1], m[3]]));
}

const localName = (name: string) => name.slice(name.indexOf(':') + 1);
const prefixOf = (name: string) => (name.includes(':') ? name.slice(0, name.indexOf(':')) : '');

function inScope(element: XmlElement, outer: ReadonlyMap<string, string>): Map<string, string> {
  const scope = new Map(outer);
  for (const [name, value] of Object.entries(element.attributes ?? {})) {
    if (name === 'xmlns') scope.set('', String(value));
    else if (name.startsWith('xmlns:')) scope.set(name.slice(6), String(value));
  }
  return scope;
}

/** The text of the element an XPath of plain steps ("/ns0:a/ns0:b[2]") reaches, or undefined. */
export function boundValue(store: XmlElement, xpath: string, mappings: string): string | undefined {
  if (!xpath.startsWith('/')) return undefined;
  const prefixes = prefixMappings(mappings);
  const steps: { uri: string; name: string; position: number }[] = [];
  for (const step of xpath.slice(1).split('/')) {
    const m = /^(?:([\w.-]+):)?([\w.-]+)(?:\[(\d+)\])?$/.exec(step);
    if (!m) return undefined;
    const uri = m[1] === undefined ? '' : prefixes.get(m[1]);
    if (uri === undefined) return undefined;
    steps.push({ uri, name: m[2], position: Number(m[3] ?? 1) });
  }
  let candidates: { element: XmlElement; scope: Map<string, string> }[] = [{ element: { type: 'element', name: '#document', elements: [store] }, scope: new Map() }];
  for (const step of steps) {
    const [{ element, scope }] = candidates;
    const matching = contentOf(element)
      .map((child) => ({ element: child, scope: inScope(child, scope) }))
      .filter(({ element: child, scope: childScope }) => localName(child.name) === step.name && (childScope.get(prefixOf(child.name)) ?? '') === step.uri);
    const reached = matching[step.position - 1];
    if (!reached) return undefined;
    candidates = [reached];
  }
  return allText(candidates[0].element);
}

/**
 * The content controls whose binding remains: bound, and either not plain text or showing other
 * text than their bound value.
 */
export function remainingBindings(root: XmlElement, stores: ReadonlyMap<string, XmlElement>): Set<XmlElement> {
  const remaining = new Set<XmlElement>();
  const visit = (element: XmlElement) => {
    if (nameOf(element) === 'w:sdt') {
      const binding = childNamed(childNamed(element, 'w:sdtPr'), 'w:dataBinding');
      if (binding) {
        const content = childNamed(element, 'w:sdtContent');
        const store = stores.get((attributeOf(binding, 'w:storeItemID') ?? '').toUpperCase());
        const value = store && boundValue(store, attributeOf(binding, 'w:xpath') ?? '', attributeOf(binding, 'w:prefixMappings') ?? '');
        if (!isPlainText(content) || value === undefined || value !== documentText(content ?? element)) remaining.add(element);
      }
    }
    contentOf(element).forEach(visit);
  };
  visit(root);
  return remaining;
}
