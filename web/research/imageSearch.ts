// The free-image search: queries of Openverse's image catalogue, its answers read into results
// the dialog can show, and a chosen result turned into an image of the thesis with its licence.
import type { ImageAsset } from '../document/project';
import { isSafeWebUrl } from '../document/safeUrl';
import { translate } from '../i18n';
import type { FetchUrlResult } from '../language/http';
import { deedUrl, normalizeLicense } from './imageLicenses';

export const IMAGE_SEARCH_PAGE_SIZE = 20;

/** Where the search goes; tests point it at a loopback server. */
export const IMAGE_SEARCH_ENDPOINTS = { openverse: 'https://api.openverse.org' };

/** What the student plans to do with the image, which decides the licences searched. */
export type PlannedUse = 'modification' | 'commercial' | 'all';

const LICENSE_TYPES: Record<PlannedUse, string | null> = {
  modification: 'modification',
  commercial: 'commercial,modification',
  all: null,
};

export function searchUrl(query: string, use: PlannedUse, page: number): string {
  const params = new URLSearchParams({ q: query.trim(), page_size: String(IMAGE_SEARCH_PAGE_SIZE), page: String(page), mature: 'false' });
  const licenseType = LICENSE_TYPES[use];
  if (licenseType) params.set('license_type', licenseType);
  return `${IMAGE_SEARCH_ENDPOINTS.openverse}/v1/images/?${params}`;
}

export interface SearchResult {
  id: string;
  title: string;
  /** The full image; never empty. */
  url: string;
  thumbnail: string;
  license: string;
  licenseVersion: string;
  licenseUrl: string;
  creator: string;
  source: string;
  /** The image's page at its source. */
  landingUrl: string;
}

const text = (value: unknown) => (typeof value === 'string' ? value.trim() : typeof value === 'number' ? String(value) : '');
// These addresses end up as links in captions and exports: anything but http(s) counts as none.
const webAddress = (value: unknown) => (isSafeWebUrl(text(value)) ? text(value) : '');

export interface SearchPage {
  /** The results that can be shown: those without an image address are left out. */
  results: SearchResult[];
  /** How many results the service sent, which says whether a further page may exist. */
  sent: number;
}

/** The results of one answer. Throws for an answer of another shape. */
export function readSearchAnswer(answer: unknown): SearchPage {
  const sent = (answer as { results?: unknown } | null)?.results;
  if (!Array.isArray(sent)) throw new Error('not an image search answer');
  const results = sent.flatMap((raw): SearchResult[] => {
    if (!raw || typeof raw !== 'object') return [];
    const r = raw as Record<string, unknown>;
    const url = webAddress(r.url);
    if (!url) return [];
    return [{
      id: text(r.id) || url,
      title: text(r.title),
      url,
      thumbnail: webAddress(r.thumbnail),
      license: text(r.license),
      licenseVersion: text(r.license_version),
      licenseUrl: webAddress(r.license_url),
      creator: text(r.creator),
      source: text(r.source),
      landingUrl: webAddress(r.foreign_landing_url),
    }];
  });
  return { results, sent: sent.length };
}

/** Whether a further page may exist after `page` pages for which the service sent `sent` results in all. */
export function hasMoreResults(sent: number, page: number): boolean {
  return sent >= IMAGE_SEARCH_PAGE_SIZE * page;
}

/** The picture of a result: the full image, else its thumbnail; an answer that is not a picture is a failure. */
export async function downloadResult(result: SearchResult, fetchImage: (url: string) => Promise<FetchUrlResult>): Promise<{ mime: string; bytes: Uint8Array }> {
  let answer: FetchUrlResult;
  try {
    answer = await fetchImage(result.url);
  } catch (error) {
    if (!result.thumbnail) throw error;
    answer = await fetchImage(result.thumbnail);
  }
  const mime = answer.contentType.split(';')[0].trim().toLowerCase() || 'image/jpeg';
  if (!mime.startsWith('image/')) throw new Error(`${mime}: ${translate('Immagine non leggibile')}`);
  return { mime, bytes: answer.bytes };
}

/** The fields of the thesis image made from a result and its stored picture. */
export function imageFromResult(result: SearchResult, picture: Pick<ImageAsset, 'src' | 'width' | 'height'>): Omit<ImageAsset, 'id' | 'addedAt'> {
  const license = normalizeLicense(result.license);
  return {
    name: result.title || translate('Immagine'),
    ...picture,
    license,
    author: result.creator,
    sourceUrl: result.landingUrl,
    licenseUrl: result.licenseUrl || deedUrl(license),
    licenseVerified: license !== 'unknown',
  };
}
