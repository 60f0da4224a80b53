// Titles from services and reference managers may carry HTML markup (<i>, <sub>, small caps):
// only the text of an inert parse is kept, with its entities decoded.
import { parseInertHtml } from '../document/html';
import { cleanText } from './sourceFields';

export function markupToText(value: unknown): string {
  const text = cleanText(value);
  if (!/[<&]/.test(text)) return text;
  return cleanText(parseInertHtml(`<!doctype html><body>${text}`).body.textContent ?? '');
}
