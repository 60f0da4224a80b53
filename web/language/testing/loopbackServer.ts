// A fake web service on 127.0.0.1 for client tests, shaped by a request handler.
import http from 'node:http';
import type { AddressInfo } from 'node:net';

export interface FakeRequest {
  method: string;
  path: string;
  query: URLSearchParams;
  headers: http.IncomingHttpHeaders;
  body: string;
  /** The body as it arrived, for binary uploads. */
  bytes: Buffer;
  json<T = unknown>(): T;
}

export interface FakeReply {
  status?: number;
  headers?: Record<string, string>;
  body?: string | Uint8Array;
  json?: unknown;
}

export interface LoopbackServer {
  url: string;
  requests: FakeRequest[];
  close(): Promise<void>;
}

export async function startLoopbackServer(handle: (request: FakeRequest) => FakeReply | Promise<FakeReply>): Promise<LoopbackServer> {
  const requests: FakeRequest[] = [];
  const server = http.createServer((incoming, outgoing) => {
    const chunks: Buffer[] = [];
    incoming.on('data', (chunk: Buffer) => chunks.push(chunk));
    incoming.on('end', async () => {
      const target = new URL(incoming.url ?? '/', 'http://127.0.0.1');
      const bytes = Buffer.concat(chunks);
      const body = bytes.toString('utf8');
      const request: FakeRequest = {
        method: incoming.method ?? 'GET',
        path: target.pathname,
        query: target.searchParams,
        headers: incoming.headers,
        body,
        bytes,
        json: <T>() => JSON.parse(body) as T,
      };
      requests.push(request);
      try {
        const reply = await handle(request);
        const headers = { ...(reply.json === undefined ? {} : { 'Content-Type': 'application/json' }), ...reply.headers };
        outgoing.writeHead(reply.status ?? 200, headers);
        outgoing.end(reply.json === undefined ? reply.body ?? '' : JSON.stringify(reply.json));
      } catch (e) {
        outgoing.writeHead(500);
        outgoing.end(String(e));
      }
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}`,
    requests,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}
