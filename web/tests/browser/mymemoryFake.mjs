// A loopback stand-in for MyMemory's translation interface (/get?q=…&langpair=it|en): every text
// comes back with the target language's code in front, with the CORS header a page needs.
import http from 'node:http';

export async function startMyMemoryFake() {
  const queries = [];
  const server = http.createServer((request, response) => {
    const url = new URL(request.url ?? '/', 'http://127.0.0.1');
    const headers = { 'Access-Control-Allow-Origin': '*', 'Content-Type': 'application/json' };
    if (url.pathname !== '/get') {
      response.writeHead(404, headers).end('{}');
      return;
    }
    const text = url.searchParams.get('q') ?? '';
    const target = (url.searchParams.get('langpair') ?? '|').split('|')[1].toUpperCase();
    queries.push(text);
    response.writeHead(200, headers).end(JSON.stringify({ responseStatus: 200, responseData: { translatedText: `${target}: ${text}` } }));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}`;
  return { url, queries, close: () => new Promise((resolve) => server.close(resolve)) };
}
