// The AI services' fakes on one loopback server for a test file: Claude's Messages API (the SDK
// reaches it through ANTHROPIC_BASE_URL) and an OpenAI-compatible chat completion at /v1.
import { afterAll, afterEach, beforeAll, vi } from 'vitest';
import { startLoopbackServer, type LoopbackServer } from './loopbackServer';

export interface AiFakes {
  server: LoopbackServer;
  /** What Claude's next answers say and why they stopped. */
  claude: { stop_reason: string; content: unknown[] };
  /** The text of the OpenAI-compatible service's next answers. */
  openai: string;
}

/** Starts the fakes before the file's tests and forgets their requests (and stubbed globals) after each. */
export function installAiFakes(): AiFakes {
  const fakes: AiFakes = { server: undefined as unknown as LoopbackServer, claude: { stop_reason: 'end_turn', content: [] }, openai: '' };
  beforeAll(async () => {
    fakes.server = await startLoopbackServer((request) => {
      if (request.path === '/v1/messages') return { json: { id: 'm', type: 'message', role: 'assistant', model: 'x', usage: {}, ...fakes.claude } };
      return { json: { choices: [{ message: { content: fakes.openai } }] } };
    });
    vi.stubEnv('ANTHROPIC_BASE_URL', fakes.server.url);
  });
  afterAll(async () => {
    vi.unstubAllEnvs();
    await fakes.server.close();
  });
  afterEach(() => {
    fakes.server.requests.length = 0;
    vi.unstubAllGlobals();
  });
  return fakes;
}

/** Both services answer this text next. */
export function answerWith(fakes: AiFakes, text: string): void {
  fakes.openai = text;
  fakes.claude = { stop_reason: 'end_turn', content: [{ type: 'text', text }] };
}
