// A strict reader for the small XML fragments that translators send back: elements
// with quoted attributes, text, and the five predefined and numeric entities. Anything
// not well formed gives null, so the caller can fall back to plain text.

export type XmlNode =
  | { kind: 'text'; text: string }
  | { kind: 'element'; name: string; attrs: Record<string, string>; children: XmlNode[] };

const ENTITIES: Record<string, string> = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" };
const NAME = /^[A-Za-z_][\w.-]*/;

function decodeEntities(text: string): string | null {
  let bad = false;
  const decoded = text.replace(/&([^;&\s]*);?/g, (whole, name: string) => {
    if (!whole.endsWith(';')) {
      bad = true;
      return whole;
    }
    if (name in ENTITIES) return ENTITIES[name];
    const code = /^#x([0-9a-f]+)$/i.test(name) ? parseInt(name.slice(2), 16) : /^#(\d+)$/.test(name) ? parseInt(name.slice(1), 10) : NaN;
    if (Number.isNaN(code) || code > 0x10ffff) {
      bad = true;
      return whole;
    }
    return String.fromCodePoint(code);
  });
  return bad ? null : decoded;
}

function parseAttributes(source: string): Record<string, string> | null {
  const attrs: Record<string, string> = {};
  let rest = source.trim();
  while (rest) {
    const match = /^([A-Za-z_][\w.-]*)\s*=\s*("([^"<]*)"|'([^'<]*)')\s*/.exec(rest);
    if (!match || match[1] in attrs) return null;
    const value = decodeEntities(match[3] ?? match[4]);
    if (value === null) return null;
    attrs[match[1]] = value;
    rest = rest.slice(match[0].length);
  }
  return attrs;
}

/** The children of a root element wrapped around `fragment`, or null when malformed. */
export function parseXmlFragment(fragment: string): XmlNode[] | null {
  const root: XmlNode[] = [];
  const stack: { name: string; children: XmlNode[] }[] = [{ name: '', children: root }];
  let i = 0;
  while (i < fragment.length) {
    const open = fragment.indexOf('<', i);
    const textEnd = open < 0 ? fragment.length : open;
    if (textEnd > i) {
      const raw = fragment.slice(i, textEnd);
      const text = decodeEntities(raw);
      if (text === null) return null;
      stack[stack.length - 1].children.push({ kind: 'text', text });
    }
    if (open < 0) break;
    const close = fragment.indexOf('>', open);
    if (close < 0) return null;
    const tag = fragment.slice(open + 1, close);
    if (tag.startsWith('/')) {
      const name = tag.slice(1).trim();
      const top = stack.pop();
      if (!top || stack.length === 0 || top.name !== name) return null;
    } else {
      const selfClosing = tag.endsWith('/');
      const body = selfClosing ? tag.slice(0, -1) : tag;
      const name = NAME.exec(body)?.[0];
      if (!name) return null;
      const rest = body.slice(name.length);
      if (rest && !/^\s/.test(rest)) return null;
      const attrs = parseAttributes(rest);
      if (!attrs) return null;
      const element: XmlNode = { kind: 'element', name, attrs, children: [] };
      stack[stack.length - 1].children.push(element);
      if (!selfClosing) stack.push({ name, children: element.children });
    }
    i = close + 1;
  }
  return stack.length === 1 ? root : null;
}
