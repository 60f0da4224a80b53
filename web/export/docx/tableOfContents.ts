// The table of contents filled before anyone updates fields: one entry per heading, each with a
// page reference to a bookmark put around the heading, so readers that never update fields show
// a whole contents page (its page numbers come later, from the page estimate).
import type { ITableOfContentsOptions } from 'docx';
import type { WriterNode } from '../../pagination/xmlTree';
import { headingNumber, outlineLevelOf, readParagraphStyles, type ParagraphStyles } from './fieldStyles';
import { childNamed, childrenOf, element, markDefaultDirty, tree, valueOf } from './writerTree';

export interface TableOfContentsRegistration {
  properties: ITableOfContentsOptions;
  /** as given to the writer; undefined leaves the writer's own dirty mark, taken back once numbers are in */
  beginDirty?: boolean;
  /** twips: the text width of the section that holds it, where the page numbers' tab stop stands */
  textWidth: number;
}

const registrations = new WeakMap<object, TableOfContentsRegistration>();

/** Called by the writer for each table of contents it builds without entries, with its serialised `w:sdt`. */
export function registerTableOfContents(sdt: WriterNode, registration: TableOfContentsRegistration): void {
  if (typeof sdt === 'object') registrations.set(sdt, registration);
}

const registrationOf = (node: WriterNode) => (typeof node === 'object' ? registrations.get(node) : undefined);

/** The n-th heading's bookmark id, drawn once from the writer's counter, so serialising again gives the same ids. */
export type HeadingBookmarkIds = (n: number) => number;

export function createHeadingBookmarkIds(nextBookmarkId: () => number): HeadingBookmarkIds {
  const ids: number[] = [];
  return (n) => (ids[n] ??= nextBookmarkId());
}

const quoted = (value: string) => `"${value}"`;

/** The instruction the writer gives a table of contents, switches in their fixed order. */
export function tableOfContentsInstruction(p: ITableOfContentsOptions): string {
  const parts = ['TOC'];
  const valued = (name: string, value: string | undefined) => value !== undefined && parts.push(`\\${name} ${quoted(value)}`);
  const flag = (name: string, on: boolean | undefined) => on && parts.push(`\\${name}`);
  valued('a', p.captionLabel);
  valued('b', p.entriesFromBookmark);
  valued('c', p.captionLabelIncludingNumbers);
  valued('d', p.sequenceAndPageNumbersSeparator);
  valued('f', p.tcFieldIdentifier);
  flag('h', p.hyperlink);
  valued('l', p.tcFieldLevelRange);
  valued('n', p.pageNumbersEntryLevelsRange);
  valued('o', p.headingStyleRange);
  valued('p', p.entryAndPageNumberSeparator);
  valued('s', p.seqFieldIdentifierForPrefix);
  if (p.stylesWithLevels?.length) valued('t', p.stylesWithLevels.map((s) => `${s.styleName},${s.level}`).join(','));
  flag('u', p.useAppliedParagraphOutlineLevel);
  flag('w', p.preserveTabInEntries);
  flag('x', p.preserveNewLineInEntries);
  flag('z', p.hideTabAndPageNumbersInWebView);
  return parts.join(' ');
}

interface Range {
  from: number;
  to: number;
}

function readRange(value: string | undefined): Range | undefined {
  const match = value === undefined ? null : /^\s*(\d+)\s*-\s*(\d+)\s*$/.exec(value);
  return match ? { from: Number(match[1]), to: Number(match[2]) } : undefined;
}

const ALL_LEVELS: Range = { from: 1, to: 9 };
const inRange = (range: Range | undefined, level: number) => range !== undefined && level >= range.from && level <= range.to;

/* ---------- Reading the headings ---------- */

interface Candidate {
  paragraph: WriterNode;
  styleId?: string;
  outlineLevel?: number;
  text: string;
  bookmarks: Set<string>;
}

const TEXT_CONTAINERS = new Set([
  'w:r', 'w:hyperlink', 'w:ins', 'w:moveTo', 'w:smartTag', 'w:customXml', 'w:sdt', 'w:sdtContent', 'w:fldSimple', 'w:dir', 'w:bdo',
]);
const BLOCK_CONTAINERS = new Set(['w:tbl', 'w:tr', 'w:tc', 'w:sdt', 'w:sdtContent', 'w:customXml']);

/** What a reader sees of a paragraph: its text without field instructions, tabs and line breaks kept. */
function visibleText(paragraph: WriterNode, bookmarks: { open: Set<string>; starting: Set<string> }): string {
  let text = '';
  // For each open complex field, whether it has reached its result.
  const fields: boolean[] = [];
  const shown = () => fields.every(Boolean);
  const visit = (node: WriterNode) => {
    for (const child of childrenOf(node)) {
      const name = tree.nameOf(child);
      if (name === 'w:fldChar') {
        const type = tree.attributeOf(child, 'w:fldCharType');
        if (type === 'begin') fields.push(false);
        else if (type === 'separate' && fields.length) fields[fields.length - 1] = true;
        else if (type === 'end') fields.pop();
      } else if (name === 'w:bookmarkStart') {
        const bookmark = tree.attributeOf(child, 'w:name');
        if (bookmark !== undefined) bookmarks.starting.add(bookmark);
      } else if (!shown()) {
        continue;
      } else if (name === 'w:t') text += tree.textOf(child);
      else if (name === 'w:tab') text += '\t';
      else if (name === 'w:cr') text += '\n';
      else if (name === 'w:br') {
        const type = tree.attributeOf(child, 'w:type');
        if (type === undefined || type === 'textWrapping') text += '\n';
      } else if (name === 'w:noBreakHyphen') text += '-';
      else if (name !== undefined && TEXT_CONTAINERS.has(name)) visit(child);
    }
  };
  visit(paragraph);
  return text;
}

function readCandidates(body: WriterNode, withBookmarks: boolean): Candidate[] {
  const candidates: Candidate[] = [];
  // Bookmarks open where the walk stands: their ids, and the name each id was opened with.
  const openIds = new Map<string, string>();
  const track = (node: WriterNode) => {
    const name = tree.nameOf(node);
    const id = tree.attributeOf(node, 'w:id');
    if (id === undefined) return;
    if (name === 'w:bookmarkStart') openIds.set(id, tree.attributeOf(node, 'w:name') ?? '');
    else if (name === 'w:bookmarkEnd') openIds.delete(id);
  };
  const trackWithin = (node: WriterNode) => {
    for (const child of childrenOf(node)) {
      track(child);
      if (tree.nameOf(child) !== undefined && tree.nameOf(child) !== 'w:bookmarkStart') trackWithin(child);
    }
  };
  const visit = (node: WriterNode) => {
    for (const child of childrenOf(node)) {
      const name = tree.nameOf(child);
      if (name === 'w:p') {
        const pPr = childNamed(child, 'w:pPr');
        const marks = { open: new Set(openIds.values()), starting: new Set<string>() };
        const text = visibleText(child, marks);
        candidates.push({
          paragraph: child,
          styleId: valueOf(pPr, 'w:pStyle'),
          outlineLevel: outlineLevelOf(pPr),
          text,
          bookmarks: new Set([...marks.open, ...marks.starting]),
        });
        if (withBookmarks) trackWithin(child);
      } else if (name !== undefined && BLOCK_CONTAINERS.has(name) && !registrationOf(child)) {
        visit(child);
      } else {
        track(child);
      }
    }
  };
  visit(body);
  return candidates;
}

/* ---------- Levels ---------- */

function levelIn(candidate: Candidate, p: ITableOfContentsOptions, styles: ParagraphStyles): number | undefined {
  if (candidate.text.trim() === '') return undefined;
  if (p.entriesFromBookmark !== undefined && !candidate.bookmarks.has(p.entriesFromBookmark)) return undefined;
  const styleId = candidate.styleId ?? styles.defaultId;
  if (styleId !== undefined && p.stylesWithLevels?.length) {
    const name = styles.byId.get(styleId)?.name;
    const names = [styleId, name].filter((n): n is string => n !== undefined).map((n) => n.toLowerCase());
    const given = p.stylesWithLevels.find((s) => names.includes(s.styleName.toLowerCase()));
    if (given) return given.level;
  }
  const byHeadings = p.headingStyleRange === undefined && !p.stylesWithLevels?.length && !p.useAppliedParagraphOutlineLevel
    && p.tcFieldIdentifier === undefined && p.tcFieldLevelRange === undefined && p.captionLabel === undefined
    && p.captionLabelIncludingNumbers === undefined;
  const range = byHeadings ? ALL_LEVELS : readRange(p.headingStyleRange);
  const heading = headingNumber(styles, styleId);
  if (heading !== undefined && inRange(range, heading)) return heading;
  if (p.useAppliedParagraphOutlineLevel && candidate.outlineLevel !== undefined) {
    const level = candidate.outlineLevel + 1;
    if (inRange(range ?? ALL_LEVELS, level)) return level;
  }
  return undefined;
}

/* ---------- Writing the entries ---------- */

const run = (...children: WriterNode[]) => element('w:r', undefined, children);
const fieldChar = (type: string, dirty?: boolean) => element('w:fldChar', dirty ? { 'w:fldCharType': type, 'w:dirty': true } : { 'w:fldCharType': type });
const instruction = (text: string) => element('w:instrText', { 'xml:space': 'preserve' }, [text]);

/** A piece of title text as runs' content: its tabs become tab elements. */
function textWithTabs(text: string): WriterNode[] {
  return text.split('\t').flatMap((piece, i) => [...(i ? [element('w:tab')] : []), ...(piece ? [tree.textElement(piece)] : [])]);
}

function titleRuns(text: string, p: ITableOfContentsOptions): WriterNode[] {
  const tabbed = p.preserveTabInEntries ? text : text.replace(/\t/g, ' ');
  if (!p.preserveNewLineInEntries) return [run(...textWithTabs(tabbed.replace(/\n/g, ' ')))];
  return tabbed.split('\n').map((line, i) => run(...(i ? [element('w:br')] : []), ...textWithTabs(line)));
}

function pageReferenceRuns(bookmark: string, hyperlink: boolean): WriterNode[] {
  const begin = fieldChar('begin', true);
  return [
    run(begin),
    run(instruction(`PAGEREF ${bookmark}${hyperlink ? ' \\h' : ''}`)),
    run(fieldChar('separate')),
    run(fieldChar('end')),
  ];
}

function entryStyle(styles: ParagraphStyles, level: number): { id: string; indent: boolean } {
  const named = [...styles.byId.values()].find((style) => style.name?.toLowerCase() === `toc ${level}`);
  if (named) return { id: named.id, indent: false };
  const id = `TOC${level}`;
  return { id, indent: !styles.byId.has(id) && level > 1 };
}

interface Entry {
  level: number;
  bookmark: string;
  text: string;
}

function entryParagraph(entry: Entry, registration: TableOfContentsRegistration, styles: ParagraphStyles, first: boolean): WriterNode {
  const p = registration.properties;
  const style = entryStyle(styles, entry.level);
  const pPr = element('w:pPr', undefined, [
    element('w:pStyle', { 'w:val': style.id }),
    element('w:tabs', undefined, [element('w:tab', { 'w:val': 'right', 'w:leader': 'dot', 'w:pos': registration.textWidth })]),
    ...(style.indent ? [element('w:ind', { 'w:left': (entry.level - 1) * 220 })] : []),
  ]);
  const opening: WriterNode[] = [];
  if (first) {
    const begin = fieldChar('begin', registration.beginDirty ?? true);
    if (registration.beginDirty === undefined) markDefaultDirty(begin);
    opening.push(run(begin, instruction(tableOfContentsInstruction(p)), fieldChar('separate')));
  }
  const omitted = p.pageNumbersEntryLevelsRange !== undefined
    && inRange(readRange(p.pageNumbersEntryLevelsRange) ?? ALL_LEVELS, entry.level);
  const linked: WriterNode[] = [...titleRuns(entry.text, p)];
  if (!omitted) {
    const separator = p.entryAndPageNumberSeparator;
    linked.push(separator !== undefined ? run(...textWithTabs(separator)) : run(element('w:tab')));
    linked.push(...pageReferenceRuns(entry.bookmark, p.hyperlink === true));
  }
  const content = p.hyperlink ? [element('w:hyperlink', { 'w:anchor': entry.bookmark, 'w:history': 1 }, linked)] : linked;
  return element('w:p', undefined, [pPr, ...opening, ...content]);
}

const TABLE_OF_CONTENTS_PART = element('w:docPartObj', undefined, [
  element('w:docPartGallery', { 'w:val': 'Table of Contents' }),
  element('w:docPartUnique'),
]);

/** Marks the content control as a contents gallery part, as readers that convert the file expect. */
function markAsContents(sdt: WriterNode): void {
  const properties = childNamed(sdt, 'w:sdtPr');
  const list = properties === undefined ? undefined : tree.contentOf(properties);
  if (list && !childNamed(properties, 'w:docPartObj')) list.push(structuredClone(TABLE_OF_CONTENTS_PART));
}

function registeredTables(body: WriterNode): WriterNode[] {
  const found: WriterNode[] = [];
  const visit = (node: WriterNode) => {
    for (const child of childrenOf(node)) {
      const name = tree.nameOf(child);
      if (registrationOf(child)) found.push(child);
      else if (name !== undefined && BLOCK_CONTAINERS.has(name)) visit(child);
    }
  };
  visit(body);
  return found;
}

function placeBookmark(paragraph: WriterNode, id: number, name: string): void {
  const children = tree.contentOf(paragraph);
  if (!children) return;
  const at = children.findIndex((child) => tree.nameOf(child) === 'w:pPr') + 1;
  children.splice(at, 0, element('w:bookmarkStart', { 'w:id': id, 'w:name': name }));
  children.push(element('w:bookmarkEnd', { 'w:id': id }));
}

/** The existing begin marker of a table of contents the library built, so its default mark can be taken back. */
function libraryBegin(sdt: WriterNode): WriterNode | undefined {
  const first = childrenOf(childNamed(sdt, 'w:sdtContent'))[0];
  return childrenOf(childNamed(first, 'w:r')).find((node) => tree.nameOf(node) === 'w:fldChar' && tree.attributeOf(node, 'w:fldCharType') === 'begin');
}

export interface TableOfContentsContext {
  styles?: WriterNode;
}

export function prefillTableOfContents(body: WriterNode, context: TableOfContentsContext, headingBookmarkIds: HeadingBookmarkIds): void {
  const tables = registeredTables(body);
  if (!tables.length) return;
  const styles = readParagraphStyles(context.styles);
  const registered = tables.map((sdt) => ({ sdt, registration: registrationOf(sdt)!, entries: [] as Entry[] }));
  const withBookmarks = registered.some(({ registration }) => registration.properties.entriesFromBookmark !== undefined);
  let n = 0;
  for (const candidate of readCandidates(body, withBookmarks)) {
    const levels = registered.map(({ registration }) => levelIn(candidate, registration.properties, styles));
    if (levels.every((level) => level === undefined)) continue;
    const id = headingBookmarkIds(n++);
    const bookmark = `_Toc${id}`;
    placeBookmark(candidate.paragraph, id, bookmark);
    levels.forEach((level, i) => level !== undefined && registered[i].entries.push({ level, bookmark, text: candidate.text }));
  }
  for (const { sdt, registration, entries } of registered) {
    markAsContents(sdt);
    const children = tree.contentOf(sdt);
    const at = children?.findIndex((child) => tree.nameOf(child) === 'w:sdtContent') ?? -1;
    if (!children || at < 0) continue;
    if (!entries.length) {
      const begin = libraryBegin(sdt);
      if (begin !== undefined && registration.beginDirty === undefined) markDefaultDirty(begin);
      continue;
    }
    const closing = element('w:p', undefined, [run(fieldChar('end'))]);
    children[at] = element('w:sdtContent', undefined, [
      ...entries.map((entry, i) => entryParagraph(entry, registration, styles, i === 0)),
      closing,
    ]);
  }
}
