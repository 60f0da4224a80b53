// An OpenAI-compatible chat-completions service on the loopback interface for the window tests:
// `reply` turns each request's parsed body into the assistant's text; every request is kept.
import { createServer } from 'node:http';

export function startChatServiceFake(reply) {
  const requests = [];
  const server = createServer((req, res) => {
    let body = '';
    req.on('data', (chunk) => (body += chunk));
    req.on('end', () => {
      const request = { url: req.url, headers: req.headers, body: JSON.parse(body || '{}') };
      requests.push(request);
      res.writeHead(200, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify({ choices: [{ message: { content: reply(request.body) } }] }));
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({ server, requests })));
}
