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

/** Throws for bytes that are not UTF-8 and for a .json that is not JSON. */
export function readBibliography(name: string, bytes: Uint8Array): Source[] {
  let text: string;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    throw new Error(NOT_UTF8);
  }
  return /\.json$/i.test(name) ? parseCslJson(text) : parseBibtex(text);
}
