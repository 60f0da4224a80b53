import { afterEach, describe, expect, it, vi } from 'vitest';
import { captureMicrophone, hasMicrophone } from './microphone';

// A page's capture stand-ins that record what was opened and what was released.
function fakePage({ refuse, failAt }: { refuse?: string; failAt?: 'context' | 'processor' } = {}) {
  const log: string[] = [];
  let processor: { onaudioprocess: ((event: unknown) => void) | null } | null = null;
  const track = { stop: () => log.push('track stopped') };
  const stream = { getTracks: () => [track] };
  const node = (name: string) => ({ connect: () => log.push(`${name} connected`), disconnect: () => log.push(`${name} disconnected`) });
  class FakeContext {
    sampleRate = 48000;
    state = 'suspended';
    destination = {};
    constructor() {
      if (failAt === 'context') throw new Error('no audio output');
      log.push('context opened');
    }
    resume = async () => { this.state = 'running'; log.push('resumed'); };
    close = async () => { log.push('context closed'); };
    createMediaStreamSource = () => node('source');
    createGain = () => ({ ...node('gain'), gain: { value: 1 } });
    createScriptProcessor = (size: number) => {
      if (size !== 4096 || failAt === 'processor') throw new Error('no script processor');
      processor = { ...node('processor'), onaudioprocess: null };
      return processor;
    };
  }
  const getUserMedia = vi.fn(async (constraints: MediaStreamConstraints) => {
    if (refuse) throw Object.assign(new Error('Invalid constraint'), { name: refuse });
    log.push(`opened ${JSON.stringify(constraints.audio)}`);
    return stream;
  });
  vi.stubGlobal('navigator', { mediaDevices: { getUserMedia } });
  vi.stubGlobal('AudioContext', FakeContext);
  const feed = (samples: Float32Array) => processor!.onaudioprocess!({ inputBuffer: { getChannelData: () => samples } });
  return { log, feed };
}

afterEach(() => vi.unstubAllGlobals());

describe('captureMicrophone', () => {
  it.each([
    ['OverconstrainedError', 'Nessun microfono trovato'],
    ['NotFoundError', 'Nessun microfono trovato'],
    ['NotAllowedError', /^Accesso al microfono negato/],
    ['SecurityError', /^Accesso al microfono negato/],
    ['NotReadableError', 'Invalid constraint'],
  ])('a refusal named %s fails with %s and opens nothing', async (name, message) => {
    const { log } = fakePage({ refuse: name });
    await expect(captureMicrophone()).rejects.toThrow(message);
    expect(log).toEqual([]);
  });

  it.each([
    ['context', 'no audio output', ['track stopped']],
    ['processor', 'no script processor', ['track stopped', 'context closed']],
  ] as const)('releases what it opened when the %s cannot start', async (failAt, message, released) => {
    const { log } = fakePage({ failAt });
    await expect(captureMicrophone()).rejects.toThrow(message);
    expect(log.filter((entry) => /stopped|closed/.test(entry))).toEqual(released);
  });

  it('fails plainly where the page has no capture at all', async () => {
    vi.stubGlobal('navigator', {});
    expect(hasMicrophone()).toBe(false);
    await expect(captureMicrophone()).rejects.toThrow('Il microfono non è disponibile su questo computer');
  });

  it('asks for one processed channel, runs silently, and releases everything on the first stop only', async () => {
    const { log, feed } = fakePage();
    const capture = await captureMicrophone({ keepAll: true });
    expect(log.slice(0, 2)).toEqual(['opened {"channelCount":1,"echoCancellation":true,"noiseSuppression":true,"autoGainControl":true}', 'context opened']);
    expect(log).toContain('resumed');
    feed(new Float32Array(4096).fill(0.1));
    expect(capture.frames.length).toBe(2); // 4,096 samples at 48 kHz are 1,365 at 16 kHz
    const kept = await capture.stop();
    expect(kept.length).toBe(1024);
    expect(await capture.stop()).toBe(kept);
    expect(log.filter((entry) => /stopped|closed|disconnected/.test(entry))).toEqual([
      'source disconnected', 'processor disconnected', 'gain disconnected', 'track stopped', 'context closed',
    ]);
  });
});
