// How a running head or foot template is read: literal text cut at every name in braces, and
// what each name stands for. The sheet preview, the print stylesheet and the office writers
// all fill templates from these pieces, so a placeholder means the same thing everywhere.
import type { ProjectMeta } from '../document/project';

export type TemplatePiece =
  | { kind: 'text'; text: string }
  /** `written` is the placeholder as it stands in the template, braces included. */
  | { kind: 'placeholder'; name: string; written: string };

/** What a placeholder gives: a page counter, the running chapter, a thesis value, or nothing known. */
export type PlaceholderMeaning =
  | { kind: 'page' }
  | { kind: 'pages' }
  | { kind: 'chapter' }
  | { kind: 'meta'; value: string }
  | { kind: 'unknown' };

const PLACEHOLDER = /\{([^{}]*)\}/g;

type MetaValues = Pick<ProjectMeta, 'title' | 'subtitle' | 'author' | 'university' | 'academicYear' | 'supervisor'>;

const META_FIELDS: Readonly<Record<string, keyof MetaValues>> = {
  titolo: 'title',
  sottotitolo: 'subtitle',
  autore: 'author',
  università: 'university',
  universita: 'university',
  anno: 'academicYear',
  relatore: 'supervisor',
};

export function templatePieces(template: string): TemplatePiece[] {
  const pieces: TemplatePiece[] = [];
  let at = 0;
  for (const match of template.matchAll(PLACEHOLDER)) {
    if (match.index > at) pieces.push({ kind: 'text', text: template.slice(at, match.index) });
    pieces.push({ kind: 'placeholder', name: match[1], written: match[0] });
    at = match.index + match[0].length;
  }
  if (at < template.length) pieces.push({ kind: 'text', text: template.slice(at) });
  return pieces;
}

/** Names are matched without regard to case. */
export function placeholderMeaning(name: string, meta: MetaValues): PlaceholderMeaning {
  const key = name.toLowerCase();
  if (key === 'pagina') return { kind: 'page' };
  if (key === 'pagine') return { kind: 'pages' };
  if (key === 'capitolo') return { kind: 'chapter' };
  const field = META_FIELDS[key];
  return field ? { kind: 'meta', value: meta[field] } : { kind: 'unknown' };
}
