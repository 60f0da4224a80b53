// @vitest-environment jsdom
// The lookups against fakes of Crossref, Open Library, Google Books and a web page, through the
// shell's proxy as on the desktop.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { installProxyShell } from '../language/testing/fakeShell';
import { startLoopbackServer, type FakeReply, type FakeRequest, type LoopbackServer } from '../language/testing/loopbackServer';
import { CROSSREF_TYPES, LOOKUP_TIME_LIMIT_MS, lookupSource, SOURCE_ENDPOINTS } from './lookup';

const work = (fields: Record<string, unknown>) => ({ json: { status: 'ok', message: fields } });
let routes: Record<string, (request: FakeRequest) => FakeReply>;

let server: LoopbackServer;
beforeAll(async () => {
  server = await startLoopbackServer((request) => {
    const route = Object.keys(routes).find((prefix) => decodeURIComponent(request.path).startsWith(prefix));
    return route ? routes[route](request) : { status: 404, body: 'Resource not found.', headers: { 'Content-Type': 'text/plain' } };
  });
  Object.assign(SOURCE_ENDPOINTS, { crossref: `${server.url}/cr`, openLibrary: `${server.url}/ol`, googleBooks: `${server.url}/gb` });
});
afterAll(() => server.close());
beforeEach(() => {
  routes = {};
  installProxyShell();
});
afterEach(() => {
  server.requests.length = 0;
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('lookupSource by DOI', () => {
  it('fills a source from Crossref: type, persons, joined subtitle, container without markup', async () => {
    routes['/cr/works/10.1000/182'] = () =>
      work({
        type: 'journal-article', DOI: '10.1000/182', title: ['Il <i>CO<sub>2</sub></i> &amp; il clima'], subtitle: ['Una rassegna'],
        'container-title': ['Rivista <i>di</i> fisica'], author: [{ family: 'Rossi', given: 'Anna' }, { name: 'Gruppo ABC' }, { given: 'Senza' }],
        editor: [{ family: 'Neri' }], publisher: 'Editore', volume: '12', issue: 3, page: '45-67', issued: { 'date-parts': [[2019, 5]] },
        ISBN: ['9788806217356'],
      });
    const source = await lookupSource('https://doi.org/10.1000/182.');
    expect(source).toMatchObject({
      type: 'article', title: 'Il CO2 & il clima: Una rassegna', container: 'Rivista di fisica', year: '2019', volume: '12',
      issue: '3', pages: '45-67', doi: '10.1000/182', isbn: '9788806217356', url: '',
      authors: [{ family: 'Rossi', given: 'Anna' }, { family: 'Gruppo ABC', given: '' }], editors: [{ family: 'Neri', given: '' }],
    });
  });

  it.each(Object.entries(CROSSREF_TYPES).concat([['peer-review', 'other']]))('maps the Crossref type %s to %s', async (crossref, type) => {
    routes['/cr/works/'] = () => work({ type: crossref, title: ['T'], published: { 'date-parts': [[2001]] } });
    expect(await lookupSource('10.5555/x')).toMatchObject({ type, year: '2001', doi: '10.5555/x' });
  });

  it.each([
    ['a 404 in plain text', () => ({ status: 404, body: 'Resource not found.' }), 'HTTP 404'],
    ['an answer of another shape', () => ({ json: { status: 'ok', message: 'nothing' } }), 'Risposta non valida del servizio'],
    ['an answer that is not JSON', () => ({ body: '<html>' }), /JSON|Unexpected/],
  ])('fails on %s', async (_case, reply, message) => {
    routes['/cr/works/'] = reply as () => FakeReply;
    await expect(lookupSource('10.1000/404')).rejects.toThrow(message);
  });
});

describe('lookupSource by ISBN', () => {
  it('reads Open Library', async () => {
    routes['/ol/api/books'] = (r) => ({
      json: { [r.query.get('bibkeys')!]: { title: 'Se questo è un uomo', subtitle: 'Romanzo', authors: [{ name: 'Primo Levi' }, { name: '' }],
        publishers: [{ name: 'Einaudi' }], publish_places: [{ name: 'Torino' }], publish_date: 'May 1958' } },
    });
    expect(await lookupSource('isbn 978-88-06-21735-6')).toMatchObject({
      type: 'book', title: 'Se questo è un uomo: Romanzo', authors: [{ family: 'Levi', given: 'Primo' }], publisher: 'Einaudi',
      place: 'Torino', year: '1958', isbn: '9788806217356',
    });
    expect(server.requests[0].query.get('bibkeys')).toBe('ISBN:9788806217356');
    expect([server.requests[0].query.get('format'), server.requests[0].query.get('jscmd')]).toEqual(['json', 'data']);
  });

  it.each([
    ['an empty answer', () => ({ json: {} })],
    ['a failure', () => ({ status: 500, body: 'down' })],
  ])('falls back to Google Books after %s of Open Library', async (_case, reply) => {
    routes['/ol/api/books'] = reply;
    routes['/gb/books/v1/volumes'] = (r) => ({
      json: r.query.get('q') === 'isbn:880621735X'
        ? { totalItems: 1, items: [{ volumeInfo: { title: 'Titolo', authors: ['Levi, Primo'], publisher: 'Einaudi', publishedDate: '1958-01-01' } }] }
        : { totalItems: 0 },
    });
    expect(await lookupSource('88-06-21735-x')).toMatchObject({ title: 'Titolo', authors: [{ family: 'Levi', given: 'Primo' }], year: '1958', isbn: '880621735X' });
  });

  it('says "ISBN non trovato" when neither service knows the book', async () => {
    routes['/ol/api/books'] = () => ({ json: {} });
    routes['/gb/books/v1/volumes'] = () => ({ json: { totalItems: 0 } });
    await expect(lookupSource('9788806217356')).rejects.toThrow(/^ISBN non trovato$/);
  });
});

describe('lookupSource by web address', () => {
  const page = (head: string) => () => ({ body: `<!doctype html><html><head>${head}</head><body><script>window.ran = 1</script></body></html>`, headers: { 'Content-Type': 'text/html' } });

  it('reads citation, og and dc meta tags', async () => {
    routes['/page'] = page(`
      <title>Titolo del documento</title>
      <meta name="citation_title" content="  Articolo   scientifico ">
      <meta name="citation_author" content="Rossi, Anna"><meta name="citation_author" content="Marco Bianchi">
      <meta name="citation_author" content="https://orcid.org/x">
      <meta name="citation_journal_title" content="Rivista"><meta name="citation_publication_date" content="2021/04/01">
      <meta name="citation_volume" content="7"><meta name="citation_firstpage" content="10"><meta name="citation_lastpage" content="20">
      <meta property="og:site_name" content="Sito">`);
    const source = await lookupSource(`${server.url}/page`);
    expect(source).toMatchObject({
      type: 'article', title: 'Articolo scientifico', container: 'Rivista', year: '2021', volume: '7', pages: '10-20', url: `${server.url}/page`,
      authors: [{ family: 'Rossi', given: 'Anna' }, { family: 'Bianchi', given: 'Marco' }],
    });
    expect(source.accessed).toMatch(/^\d{4}-\d\d-\d\d$/);
    expect((window as unknown as { ran?: number }).ran).toBeUndefined();
  });

  it('takes a web page from og tags, else its title and host', async () => {
    routes['/og'] = page('<meta property="og:title" content="Titolo OG"><meta name="author" content="Anna Rossi"><meta property="og:site_name" content="Il Sito">');
    routes['/bare'] = page('<title>Solo titolo</title>');
    routes['/file.pdf'] = () => ({ body: new Uint8Array([0x25, 0x50, 0x44, 0x46, 0, 1, 2]), headers: { 'Content-Type': 'application/pdf' } });
    expect(await lookupSource(`${server.url}/og`)).toMatchObject({ type: 'web', title: 'Titolo OG', container: 'Il Sito', authors: [{ family: 'Rossi', given: 'Anna' }] });
    expect(await lookupSource(`${server.url}/bare`)).toMatchObject({ type: 'web', title: 'Solo titolo', container: '127.0.0.1' });
    expect(await lookupSource(`${server.url}/file.pdf`)).toMatchObject({ type: 'web', title: '127.0.0.1', container: '127.0.0.1' });
  });

  it("sends a page's DOI to Crossref and keeps the page's address; when that fails, the page's meta is used", async () => {
    routes['/doi-page'] = page('<meta name="citation_doi" content="doi:10.1000/777"><meta name="citation_title" content="Dalla pagina">');
    routes['/cr/works/10.1000/777'] = () => work({ type: 'book', title: ['Da Crossref'] });
    expect(await lookupSource(`${server.url}/doi-page`)).toMatchObject({ type: 'book', title: 'Da Crossref', doi: '10.1000/777', url: `${server.url}/doi-page` });
    routes['/cr/works/10.1000/777'] = () => ({ status: 404, body: 'Resource not found.' });
    expect(await lookupSource(`${server.url}/doi-page`)).toMatchObject({ type: 'web', title: 'Dalla pagina', doi: '' });
  });
});

describe('lookupSource without an identifier or an answer', () => {
  it('asks for an identifier', async () => {
    await expect(lookupSource('Se questo è un uomo')).rejects.toThrow('Inserisci un DOI (10.xxxx/…), un ISBN o un indirizzo web');
  });

  it('gives up after the time limit', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    installProxyShell(() => undefined);
    vi.stubGlobal('window', { ...window, __SCRIPTOR__: { invoke: () => new Promise(() => undefined), listen: async () => () => undefined } });
    const lookup = lookupSource('10.1000/slow');
    const failed = expect(lookup).rejects.toThrow('Tempo scaduto');
    await vi.advanceTimersByTimeAsync(LOOKUP_TIME_LIMIT_MS - 1);
    let settled = false;
    lookup.catch(() => (settled = true));
    await Promise.resolve();
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await failed;
  });
});
