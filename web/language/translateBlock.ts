// One top-level block, or one plain text, in another language: every translatable piece of the
// block goes to the engine in a single request, and the answers are put back where they came from.
import type { DocNode } from '../document/project';
import { escapeMarkup, fromInlineMarkup, toInlineMarkup, type InlineMarkup } from './markup';
import { translateSegments, type TranslationChoice } from './translate';

type Item =
  | { kind: 'footnote'; node: DocNode }
  | { kind: 'caption'; node: DocNode }
  | { kind: 'inline'; node: DocNode; markup: InlineMarkup };

const isBlank = (text: unknown) => typeof text !== 'string' || text.trim() === '';

const withoutTags = (markup: string) => markup.replace(/<[^>]*>/g, '');

/** The text of an answer as plain text: tags removed, the entities an engine writes decoded. */
export function plainFromMarkup(markup: string): string {
  return withoutTags(markup)
    .replace(/&lt;/g, '<')
    .replace(/&gt;/g, '>')
    .replace(/&quot;/g, '"')
    .replace(/&#39;/g, "'")
    .replace(/&amp;/g, '&');
}

function collectItems(node: DocNode, items: Item[]): void {
  if ((node.type === 'paragraph' || node.type === 'heading') && node.content?.length) {
    for (const child of node.content) {
      if (child.type === 'footnote' && !isBlank(child.attrs?.text)) items.push({ kind: 'footnote', node: child });
    }
    const markup = toInlineMarkup(node.content);
    if (withoutTags(markup.markup).trim() !== '') items.push({ kind: 'inline', node, markup });
    return;
  }
  if (node.type === 'figure') {
    if (!isBlank(node.attrs?.caption)) items.push({ kind: 'caption', node });
    return;
  }
  for (const child of node.content ?? []) collectItems(child, items);
}

function segmentOf(item: Item): string {
  if (item.kind === 'inline') return item.markup.markup;
  return escapeMarkup(String(item.kind === 'footnote' ? item.node.attrs!.text : item.node.attrs!.caption));
}

export async function translateBlock(block: DocNode, from: string, to: string, settings: TranslationChoice): Promise<{ nodes: DocNode[]; engine: string }> {
  const copy = structuredClone(block);
  const items: Item[] = [];
  collectItems(copy, items);
  if (items.length === 0) return { nodes: [copy], engine: '' };
  const { texts, engine } = await translateSegments(items.map(segmentOf), from, to, settings);
  // In item order, so a footnote atom (the very node held aside by the markup) carries its
  // translated text when its paragraph is rebuilt.
  items.forEach((item, i) => {
    if (item.kind === 'footnote') item.node.attrs = { ...item.node.attrs, text: plainFromMarkup(texts[i]) };
    else if (item.kind === 'caption') item.node.attrs = { ...item.node.attrs, caption: plainFromMarkup(texts[i]) };
    else item.node.content = fromInlineMarkup(texts[i], item.markup);
  });
  return { nodes: [copy], engine };
}

/** Plain text with paragraphs at blank lines and line breaks inside them, such as a dedication. */
export async function translateText(text: string, from: string, to: string, settings: TranslationChoice): Promise<{ text: string; engine: string }> {
  if (text.trim() === '') return { text: '', engine: '' };
  const paragraphs = text.split(/\n\s*\n/);
  const segments = paragraphs.map((paragraph) => escapeMarkup(paragraph).replace(/\n/g, '<br/>'));
  const { texts, engine } = await translateSegments(segments, from, to, settings);
  const translated = texts.map((piece) => plainFromMarkup(piece.replace(/<br\s*\/?>/gi, '\n')));
  return { text: translated.join('\n\n'), engine };
}
