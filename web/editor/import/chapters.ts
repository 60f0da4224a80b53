// Imported HTML split into chapters at its top-level h1 headings and parsed into chapter documents.
import { getSchema } from '@tiptap/core';
import { DOMParser as SchemaParser, type Schema } from '@tiptap/pm/model';
import type { Chapter, DocNode } from '../../document/project';
import { newChapter } from '../../document/newProject';
import { schemaExtensions } from '../schema';
import { adoptFigureImages } from './figureImages';
import { parseInertHtml } from '../../document/html';
import { cleanChapterTitle, isChapterLabel, isUnnumberedTitle, stripOutlineNumber } from './titles';

export interface ImportResult {
  title: string;
  chapters: Chapter[];
}

const BEFORE_FIRST_HEADING = 'Premessa';
const UNTITLED_CHAPTER = 'Capitolo';

let schema: Schema | null = null;
const chapterParser = () => SchemaParser.fromSchema((schema ??= getSchema(schemaExtensions)));

function firstTextNode(element: Element): Text | null {
  const walker = element.ownerDocument.createTreeWalker(element, NodeFilter.SHOW_TEXT);
  return walker.nextNode() as Text | null;
}

/** Sub-headings lose their outline numbers; "Capitolo 3" lines above chapter headings go. */
function cleanHeadings(body: HTMLElement): void {
  for (const heading of body.querySelectorAll('h2, h3, h4, h5, h6')) {
    const text = firstTextNode(heading);
    if (text) text.data = stripOutlineNumber(text.data);
  }
  for (const heading of body.querySelectorAll('h1')) {
    const label = heading.previousElementSibling;
    if (label?.tagName === 'P' && isChapterLabel(label.textContent ?? '')) label.remove();
  }
}

const isBlank = (node: Node) =>
  node.nodeType === Node.COMMENT_NODE || (node.nodeType === Node.TEXT_NODE && (node.textContent ?? '').trim() === '');

interface Section {
  title: string;
  nodes: Node[];
}

function sections(body: HTMLElement, fallbackTitle: string): Section[] {
  const children = Array.from(body.childNodes).filter((node) => !isBlank(node));
  if (!children.some((node) => node.nodeName === 'H1')) return [{ title: fallbackTitle, nodes: children }];
  const found: Section[] = [];
  for (const node of children) {
    if (node.nodeName === 'H1') {
      found.push({ title: cleanChapterTitle(node.textContent ?? '') || UNTITLED_CHAPTER, nodes: [] });
    } else {
      if (found.length === 0) found.push({ title: BEFORE_FIRST_HEADING, nodes: [] });
      found[found.length - 1].nodes.push(node);
    }
  }
  return found;
}

function sectionDocument(section: Section, doc: Document): DocNode {
  const container = doc.createElement('div');
  container.append(...section.nodes);
  if (section.nodes.length === 0) container.append(doc.createElement('p'));
  return chapterParser().parse(container).toJSON() as DocNode;
}

/** Chapters of an already parsed (inert) HTML document. */
export async function documentToChapters(doc: Document, fallbackTitle: string, documentTitle = ''): Promise<ImportResult> {
  const body = doc.body;
  cleanHeadings(body);
  const chapters: Chapter[] = [];
  for (const section of sections(body, fallbackTitle)) {
    const content = await adoptFigureImages(sectionDocument(section, doc));
    chapters.push(newChapter(section.title, !isUnnumberedTitle(section.title), content));
  }
  const title = documentTitle.trim() || doc.title.trim() || fallbackTitle;
  return { title, chapters };
}

export function htmlToChapters(html: string, fallbackTitle: string, documentTitle = ''): Promise<ImportResult> {
  return documentToChapters(parseInertHtml(html), fallbackTitle, documentTitle);
}
