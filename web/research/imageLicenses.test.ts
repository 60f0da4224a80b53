import { describe, expect, it } from 'vitest';
import { imageCredit, licenseOf } from './imageLicenses';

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
