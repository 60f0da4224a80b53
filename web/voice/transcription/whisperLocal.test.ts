import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell } from '../../language/testing/fakeShell';
import { useTestSettings } from '../../language/testing/settings';
import { SAMPLE_RATE } from './pcm';

// The speech library stands in as a pipeline that answers each piece from a script.
const library = vi.hoisted(() => ({
  env: { backends: { onnx: { wasm: {} as Record<string, unknown> } } } as Record<string, any>,
  pipeline: vi.fn(),
  answers: [] as unknown[],
  calls: [] as { seconds: number; options: Record<string, unknown> }[],
}));
vi.mock('@huggingface/transformers', () => ({ env: library.env, pipeline: library.pipeline }));

const { clearModels, shellFetch, transcribeLocal } = await import('./whisperLocal');

let listeners: ((payload: unknown) => void)[];

beforeEach(() => {
  listeners = [];
  library.answers = [];
  library.calls = [];
  library.pipeline.mockReset();
  library.pipeline.mockImplementation(async () => async (audio: Float32Array, options: Record<string, unknown>) => {
    library.calls.push({ seconds: audio.length / SAMPLE_RATE, options });
    return library.answers.shift();
  });
  useTestSettings({ whisperModel: 'tiny' });
});

afterEach(async () => {
  await clearModels().catch(() => undefined);
  vi.unstubAllGlobals();
});

function desktop(handler: (name: string, args: Record<string, unknown>) => unknown) {
  const calls = installFakeShell(handler);
  const bridge = (window as unknown as { __SCRIPTOR__: Record<string, unknown> }).__SCRIPTOR__;
  bridge.listen = async (_event: string, listener: (payload: unknown) => void) => {
    listeners.push(listener);
    return () => listeners.splice(listeners.indexOf(listener), 1);
  };
  return calls;
}

const silence = (seconds: number) => new Float32Array(seconds * SAMPLE_RATE);

describe('the hub hook of the speech library', () => {
  it.each([
    ['a hub file is fetched by the shell and read through the asset protocol', async () => '/data/models/a_config.json', 200, 'scriptor-asset://localhost/%2Fdata%2Fmodels%2Fa_config.json'],
    ['a missing file becomes an empty answer with its status', async () => { throw new Error('HTTP 404'); }, 404, null],
  ])('%s', async (_name, answer, status, read) => {
    const calls = desktop(answer);
    const fetched: string[] = [];
    vi.stubGlobal('fetch', async (url: string) => {
      fetched.push(url);
      return new Response('{}', { status: 200 });
    });
    const response = await shellFetch('https://huggingface.co/a/config.json');
    expect(response.status).toBe(status);
    expect(calls).toEqual([{ name: 'model_fetch', args: { url: 'https://huggingface.co/a/config.json' } }]);
    expect(fetched).toEqual(read ? [read] : []);
  });

  it('passes other addresses to the page and other failures to the library', async () => {
    const calls = desktop(async () => { throw new Error('network error: timeout'); });
    vi.stubGlobal('fetch', async (url: string) => new Response(url));
    expect(await (await shellFetch('https://cdn.example/x.wasm')).text()).toBe('https://cdn.example/x.wasm');
    await expect(shellFetch('https://huggingface.co/a/b.onnx')).rejects.toThrow('network error: timeout');
    expect(calls.map((call) => call.name)).toEqual(['model_fetch']);
  });
});

describe('Whisper in the page', () => {
  it('offsets each piece, ends an open chunk at its piece end and names the engine', async () => {
    desktop(() => null);
    library.answers = [
      { text: ' uno due', chunks: [{ text: ' uno', timestamp: [0.5, 2] }, { text: '  ', timestamp: [2, 3] }, { text: 'due', timestamp: [3, null] }] },
      { text: ' tre' },
    ];
    const phases: string[] = [];
    const result = await transcribeLocal(silence(40), 'pt-BR', (p) => phases.push(`${p.phase} ${Math.round(p.pct)} ${p.detail ?? ''}`.trim()), { cancelled: false });
    const [first, second] = library.calls;
    expect(result.segments).toEqual([
      { start: 0.5, end: 2, text: 'uno' }, { start: 3, end: first.seconds, text: 'due' },
      { start: first.seconds, end: 40, text: 'tre' },
    ]);
    expect(second.seconds + first.seconds).toBeCloseTo(40);
    expect(first.options).toEqual({ chunk_length_s: 30, stride_length_s: 5, return_timestamps: true, task: 'transcribe', language: 'portuguese' });
    expect(result.engine).toBe('Whisper tiny (CPU, nell’app)');
    expect([result.duration, result.language]).toEqual([40, 'pt-BR']);
    expect(phases).toEqual(['model 0', 'transcribe 0 pezzo 1 di 2', 'transcribe 50 pezzo 2 di 2', 'transcribe 100']);
    expect(library.pipeline).toHaveBeenCalledWith('automatic-speech-recognition', 'onnx-community/whisper-tiny', expect.objectContaining({ device: 'wasm', dtype: 'q8' }));
    expect(library.env).toMatchObject({ allowLocalModels: false, remoteHost: 'https://huggingface.co/', useBrowserCache: false });
  });

  it('reports the download from the shell\'s progress events', async () => {
    desktop(() => null);
    library.pipeline.mockImplementationOnce(async () => {
      for (const listener of [...listeners]) {
        listener({ url: 'https://huggingface.co/a', loaded: 12_000_000, total: 0 });
        listener({ url: 'https://huggingface.co/b', loaded: 3_000_000, total: 68_000_000 });
      }
      return async (_audio: Float32Array, options: Record<string, unknown>) => {
        library.calls.push({ seconds: 1, options });
        return { text: '' };
      };
    });
    const details: string[] = [];
    await transcribeLocal(silence(1), 'auto', (p) => { if (p.phase === 'model' && p.detail) details.push(`${Math.round(p.pct)}% ${p.detail}`); }, { cancelled: false });
    expect(details).toEqual(['100% 12 / 12 MB', '19% 15 / 80 MB']);
    expect(listeners).toEqual([]);
    expect(library.calls[0].options).not.toHaveProperty('language');
  });

  it('stops between pieces once cancelled', async () => {
    desktop(() => null);
    const signal = { cancelled: false };
    library.pipeline.mockImplementationOnce(async () => async () => {
      signal.cancelled = true;
      return { text: 'uno' };
    });
    await expect(transcribeLocal(silence(40), 'it', () => undefined, signal)).rejects.toThrow(/^cancelled$/);
  });
});
