// The speech services' base addresses pointed at a loopback fake for the tests of one file
// (or one describe block): started before them, emptied of requests and stubs after each test,
// closed and the real addresses put back at the end.
import { afterAll, afterEach, beforeAll, vi } from 'vitest';
import { startLoopbackServer, type FakeReply, type FakeRequest, type LoopbackServer } from '../../../language/testing/loopbackServer';
import { TRANSCRIPTION_ENDPOINTS } from '../endpoints';

export function useSpeechServiceFake(handle: (request: FakeRequest) => FakeReply | Promise<FakeReply>): { readonly requests: FakeRequest[] } {
  const original = { ...TRANSCRIPTION_ENDPOINTS };
  let server: LoopbackServer | null = null;
  beforeAll(async () => {
    server = await startLoopbackServer(handle);
    TRANSCRIPTION_ENDPOINTS.groq = server.url;
    TRANSCRIPTION_ENDPOINTS.openai = server.url;
  });
  afterAll(async () => {
    Object.assign(TRANSCRIPTION_ENDPOINTS, original);
    await server?.close();
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    if (server) server.requests.length = 0;
  });
  return {
    get requests() {
      return server?.requests ?? [];
    },
  };
}
