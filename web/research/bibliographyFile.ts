// A bibliography file as a reference manager exports it: CSL-JSON by its name, BibTeX otherwise.
import type { FileFilter } from '../document/fileAccess';
import type { Source } from '../document/project';
import { i18nMark } from '../i18n';
import { parseBibtex } from './bibtex';
import { parseCslJson } from './cslJson';

export const BIBLIOGRAPHY_FILE_FILTER: FileFilter = {
  name: i18nMark('Bibliografia (BibTeX, CSL-JSON)'),
  extensions: ['bib', 'json'],
};

export const NOT_UTF8 = i18nMark('il file non è in UTF-8');

export interface BibliographyRead {
  sources: Source[];
  /** The BibTeX entries whose closing brace is missing, each read up to the next entry. */
  openEntries: string[];
}

/** Throws for bytes that are not UTF-8 and for a .json that is not JSON. */
export function readBibliography(name: string, bytes: Uint8Array): BibliographyRead {
  let text: string;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    throw new Error(NOT_UTF8);
  }
  if (/\.json$/i.test(name)) return { sources: parseCslJson(text), openEntries: [] };
  const openEntries: string[] = [];
  return { sources: parseBibtex(text, (entry) => openEntries.push(entry)), openEntries };
}
