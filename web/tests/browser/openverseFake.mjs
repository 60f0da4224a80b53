// A loopback stand-in for Openverse's image search (/v1/images/): answers pages of results with
// the fields the dialog reads, serves their full images and thumbnails (one full image is
// missing, so that its thumbnail is taken instead) and records every query.
import { execFileSync } from 'node:child_process';
import http from 'node:http';

const TOTAL = 25;

function picture(format, size) {
  return execFileSync('convert', ['-size', size, 'gradient:#c84-#48c', `${format}:-`]);
}

export async function startOpenverseFake() {
  const queries = [];
  const full = picture('jpeg', '640x480');
  const thumb = picture('jpeg', '160x120');
  let base = '';
  const result = (n) => ({
    id: `img-${n}`,
    title: n === 2 ? '' : `Piazza ${n}`,
    url: n === 3 ? 'javascript:alert(1)' : `${base}/full/${n}.jpg`,
    thumbnail: `${base}/thumb/${n}.jpg`,
    license: n % 2 ? 'by-sa' : 'cc0',
    license_version: n % 2 ? '2.0' : '1.0',
    license_url: n % 2 ? 'https://creativecommons.org/licenses/by-sa/2.0/' : '',
    creator: n === 21 ? 12 : `Autore ${n}`,
    source: 'flickr',
    foreign_landing_url: `https://www.flickr.com/photos/x/${n}`,
  });
  const server = http.createServer((request, response) => {
    const url = new URL(request.url ?? '/', base);
    const headers = { 'Access-Control-Allow-Origin': '*' };
    if (url.pathname === '/v1/images/') {
      queries.push(url.search);
      const page = Number(url.searchParams.get('page'));
      const size = Number(url.searchParams.get('page_size'));
      const numbers = Array.from({ length: size }, (_, i) => (page - 1) * size + i + 1).filter((n) => n <= TOTAL);
      response.writeHead(200, { ...headers, 'Content-Type': 'application/json' });
      response.end(JSON.stringify({ result_count: TOTAL, page_count: Math.ceil(TOTAL / size), page, results: numbers.map(result) }));
      return;
    }
    // The 21st result's full image is gone: its thumbnail stands in.
    if (url.pathname.startsWith('/full/') && url.pathname !== '/full/21.jpg') {
      response.writeHead(200, { ...headers, 'Content-Type': 'image/jpeg' }).end(full);
      return;
    }
    if (url.pathname.startsWith('/thumb/')) {
      response.writeHead(200, { ...headers, 'Content-Type': 'image/jpeg' }).end(thumb);
      return;
    }
    response.writeHead(404, headers).end('not found');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}`;
  return { url: base, queries, close: () => new Promise((resolve) => server.close(resolve)) };
}
