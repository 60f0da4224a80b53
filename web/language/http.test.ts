import { afterEach, describe, expect, it, vi } from 'vitest';
import { bytesToBase64, fetchJson, fetchUrl, httpBinary, httpJson, httpRequest, httpUploadFile } from './http';
import { installFakeShell, installPlainBrowser } from './testing/fakeShell';
import { startLoopbackServer } from './testing/loopbackServer';

afterEach(() => vi.unstubAllGlobals());

describe('desktop helpers over the proxy commands', () => {
  it('passes headers as ordered pairs and a missing body as null', async () => {
    const calls = installFakeShell(() => ({ status: 404, body: 'nope', location: null }));
    const result = await httpRequest('get', 'https://x.test/a', { B: '2', A: '1' });
    expect(result).toEqual({ status: 404, body: 'nope', location: null });
    expect(calls[0]).toEqual({ name: 'http_request', args: { method: 'get', url: 'https://x.test/a', headers: [['B', '2'], ['A', '1']], body: null } });
  });

  it('httpJson adds a JSON Content-Type unless the caller names one', async () => {
    const calls = installFakeShell(() => ({ status: 200, body: '{"ok":true}', location: null }));
    expect(await httpJson('POST', 'https://x.test', { Authorization: 'k' }, { a: 1 })).toEqual({ ok: true });
    expect(calls[0].args.headers).toEqual([['Content-Type', 'application/json'], ['Authorization', 'k']]);
    expect(calls[0].args.body).toBe('{"a":1}');
    await httpJson('POST', 'https://x.test', { 'content-type': 'text/plain' }, 'x');
    expect(calls[1].args.headers).toEqual([['content-type', 'text/plain']]);
    await httpJson('GET', 'https://x.test');
    expect(calls[2].args).toMatchObject({ headers: [], body: null });
  });

  it('httpJson names the status and the start of the body', async () => {
    const page = '<html>' + 'x'.repeat(500);
    installFakeShell(() => ({ status: 500, body: page, location: null }));
    await expect(httpJson('GET', 'https://x.test')).rejects.toThrow(`HTTP 500: ${page.slice(0, 200)}`);
    installFakeShell(() => ({ status: 200, body: '', location: null }));
    await expect(httpJson('GET', 'https://x.test')).rejects.toThrow(SyntaxError);
  });

  it('httpBinary sends an empty array as "" and no bytes as null', async () => {
    const calls = installFakeShell(() => ({ status: 200, content_type: 'image/png', base64: 'AAH/' }));
    const result = await httpBinary('PUT', 'https://x.test', {}, new Uint8Array());
    expect(result).toEqual({ status: 200, contentType: 'image/png', bytes: new Uint8Array([0, 1, 255]) });
    await httpBinary('GET', 'https://x.test', {});
    expect(calls.map((c) => c.args.bodyBase64)).toEqual(['', null]);
  });

  it('fetchUrl decodes the bytes and fetchJson parses them as UTF-8', async () => {
    const text = JSON.stringify({ città: 'è' });
    installFakeShell(() => ({ content_type: 'application/json', base64: bytesToBase64(new TextEncoder().encode(text)) }));
    expect((await fetchUrl('https://x.test')).contentType).toBe('application/json');
    expect(await fetchJson('https://x.test')).toEqual({ città: 'è' });
  });

  it('the command error text is what rejects', async () => {
    installFakeShell(() => {
      throw new Error('URL non valido');
    });
    await expect(httpRequest('GET', 'ftp://x')).rejects.toThrow('URL non valido');
  });
});

describe('plain browser fallbacks', () => {
  it('use the page fetch with the same shapes', async () => {
    installPlainBrowser();
    const server = await startLoopbackServer((request) => {
      if (request.path === '/missing') return { status: 404, body: 'gone' };
      if (request.path === '/bare') return { body: 'x' };
      return { headers: { 'Content-Type': 'application/octet-stream' }, body: request.method + ':' + request.body };
    });
    try {
      expect(await httpRequest('POST', `${server.url}/echo`, {}, 'hi')).toMatchObject({ status: 200, body: 'POST:hi' });
      const binary = await httpBinary('PUT', `${server.url}/echo`, {}, new Uint8Array([65]));
      expect(new TextDecoder().decode(binary.bytes)).toBe('PUT:A');
      await expect(fetchUrl(`${server.url}/missing`)).rejects.toThrow('HTTP 404');
      expect((await fetchUrl(`${server.url}/bare`)).contentType).toBe('');
      await expect(httpUploadFile('PUT', server.url, {}, '/tmp/x')).rejects.toThrow('upload: solo app desktop');
    } finally {
      await server.close();
    }
  });
});

describe('bytesToBase64', () => {
  it('encodes payloads larger than one slice', () => {
    const bytes = new Uint8Array(100_000).map((_, i) => i % 256);
    expect(bytesToBase64(bytes)).toBe(Buffer.from(bytes).toString('base64'));
  });
});
