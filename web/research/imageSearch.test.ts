import { describe, expect, it } from 'vitest';
import { downloadResult, hasMoreResults, imageFromResult, readSearchAnswer, searchUrl, type SearchResult } from './imageSearch';

describe('search queries', () => {
  it.each([
    ['modification', 1, 'q=piazza+del+Campo&page_size=20&page=1&mature=false&license_type=modification'],
    ['commercial', 2, 'q=piazza+del+Campo&page_size=20&page=2&mature=false&license_type=commercial%2Cmodification'],
    ['all', 3, 'q=piazza+del+Campo&page_size=20&page=3&mature=false'],
  ] as const)('use %s, page %i', (use, page, query) => {
    expect(searchUrl('  piazza del Campo ', use, page)).toBe(`https://api.openverse.org/v1/images/?${query}`);
  });

  it.each([
    [19, 1, false],
    [20, 1, true],
    [39, 2, false],
    [40, 2, true],
  ])('%i results after page %i: more offered %s', (count, page, more) => {
    expect(hasMoreResults(count, page)).toBe(more);
  });
});

const raw = (fields: Record<string, unknown>) => ({
  id: 'r1', title: 'Il Campo', url: 'https://live.staticflickr.com/1.jpg', thumbnail: 'https://api.openverse.org/t/1',
  license: 'by-sa', license_version: '2.0', license_url: 'https://creativecommons.org/licenses/by-sa/2.0/',
  creator: 'Anna', source: 'flickr', foreign_landing_url: 'https://www.flickr.com/photos/anna/1', ...fields,
});
const picture = { src: 'data:image/jpeg;base64,AAAA', width: 4, height: 3 };
const stored = (fields: Record<string, unknown>) => imageFromResult(readSearchAnswer({ results: [raw(fields)] }).results[0], picture);

describe('search results', () => {
  it.each([
    ['licence not recognised', { license: 'gpl', license_url: 'https://example.org/gpl' }, { license: 'unknown', licenseVerified: false, licenseUrl: 'https://example.org/gpl' }],
    ['licence recognised', {}, { license: 'by-sa', licenseVerified: true, licenseUrl: 'https://creativecommons.org/licenses/by-sa/2.0/' }],
    ['no licence address', { license: 'cc0', license_url: '' }, { license: 'cc0', licenseUrl: 'https://creativecommons.org/publicdomain/zero/1.0/deed.it' }],
    ['no title', { title: '' }, { name: 'Immagine' }],
    ['addresses that are not on the web', { license_url: 'javascript:alert(1)', foreign_landing_url: 'file:///etc/passwd' },
      { licenseUrl: 'https://creativecommons.org/licenses/by-sa/4.0/deed.it', sourceUrl: '' }],
    ['fields of the wrong type', { title: 7, creator: { name: 'x' }, license: null }, { name: '7', author: '', license: 'unknown' }],
  ])('%s', (_case, fields, expected) => {
    expect(stored(fields)).toMatchObject(expected);
  });

  it('keeps the fields a result card shows and stores the source page', () => {
    expect(stored({})).toEqual({
      name: 'Il Campo', ...picture, license: 'by-sa', author: 'Anna', sourceUrl: 'https://www.flickr.com/photos/anna/1',
      licenseUrl: 'https://creativecommons.org/licenses/by-sa/2.0/', licenseVerified: true,
    });
  });

  it('leaves out results without an image address, still counting them as sent, and refuses answers of another shape', () => {
    const answer = { results: [raw({ url: '' }), raw({ url: 'data:image/png;base64,AA' }), null, raw({ id: 'ok' })] };
    const page = readSearchAnswer(answer);
    expect([page.results.map((r) => r.id), page.sent]).toEqual([['ok'], 4]);
    for (const wrong of [null, 'x', { results: 'none' }, { result_count: 0 }]) expect(() => readSearchAnswer(wrong)).toThrow();
  });
});

describe('downloading a result', () => {
  const result = readSearchAnswer({ results: [raw({})] }).results[0] as SearchResult;
  const bytes = new Uint8Array([1, 2]);

  it('falls back to the thumbnail when the full image cannot be had', async () => {
    const asked: string[] = [];
    const picked = await downloadResult(result, async (url) => {
      asked.push(url);
      if (url === result.url) throw new Error('HTTP 404');
      return { contentType: 'image/png; charset=binary', bytes: new Uint8Array(bytes) };
    });
    expect(asked).toEqual([result.url, result.thumbnail]);
    expect(picked).toEqual({ mime: 'image/png', bytes });
  });

  it.each([
    ['an answer that is not a picture', async () => ({ contentType: 'text/html', bytes: new Uint8Array(bytes) }), /text\/html/],
    ['both addresses failing', async () => Promise.reject(new Error('HTTP 500')), /HTTP 500/],
  ])('fails for %s', async (_case, fetcher, message) => {
    await expect(downloadResult(result, fetcher)).rejects.toThrow(message);
  });

  it('reads an answer without a content type as a JPEG', async () => {
    expect((await downloadResult(result, async () => ({ contentType: '', bytes: new Uint8Array(bytes) }))).mime).toBe('image/jpeg');
  });
});
