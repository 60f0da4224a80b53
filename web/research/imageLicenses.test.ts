import { describe, expect, it } from 'vitest';
import { deedUrl, imageCredit, licenseOf, normalizeLicense } from './imageLicenses';

describe('image credits', () => {
  it.each([
    ['by', 'Mario Bianchi', 'https://www.flickr.com/photos/1', 'Mario Bianchi, CC BY, via flickr.com'],
    ['own', 'Anna Rossi', 'https://example.org', ''],
    ['unknown', '', 'https://commons.wikimedia.org/wiki/File:x.jpg', 'via commons.wikimedia.org'],
    ['cc0', ' ', 'non un indirizzo', 'CC0'],
  ])('licence %s, author %j, source %j', (license, author, sourceUrl, credit) => {
    expect(imageCredit({ license, author, sourceUrl })).toBe(credit);
  });

  it('counts a missing image or a licence outside the catalogue as unknown', () => {
    expect([licenseOf(undefined), licenseOf({ license: 'gpl' })].map((l) => [l.id, l.level])).toEqual([['unknown', 'bad'], ['unknown', 'bad']]);
  });
});

describe('licence texts from services and files', () => {
  it.each([
    ['CC-BY-SA', 'by-sa'],
    ['cc0', 'cc0'],
    ['CC 0', 'cc0'],
    ['Public Domain', 'pdm'],
    ['gpl', 'unknown'],
    ['BY-NC-SA', 'by-nc-sa'],
    ['cc-by', 'by'],
    ['', 'unknown'],
  ])('%j reads as %s', (text, id) => {
    expect(normalizeLicense(text)).toBe(id);
  });

  it('gives the deed page only for licences that have one', () => {
    expect([deedUrl('by-nc'), deedUrl('own'), deedUrl('unknown')]).toEqual(['https://creativecommons.org/licenses/by-nc/4.0/deed.it', '', '']);
  });
});
