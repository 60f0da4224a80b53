import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { installProxyShell } from '../../language/testing/fakeShell';
import { startLoopbackServer, type LoopbackServer } from '../../language/testing/loopbackServer';
import { useTestSettings } from '../../language/testing/settings';
import { speechServiceAnswer } from '../../tests/browser/speechServiceFake.mjs';
import { FRAME_SAMPLES, type AudioFrame, type FrameOptions } from '../capture/frames';
import { captureMicrophone, type MicrophoneCapture } from '../capture/microphone';
import { TRANSCRIPTION_ENDPOINTS } from '../transcription/endpoints';
import { SAMPLE_RATE } from '../transcription/pcm';
import { parseMultipart } from '../transcription/testing/multipartFields';
import { NO_RECOGNITION_NOTICE, recordSpokenAnswer, splitAtPauses } from './recorder';
import { framesOf, sentence, silence, type Stretch } from './testing';

vi.mock('../capture/microphone', () => ({ captureMicrophone: vi.fn() }));

const samplesFor = (frames: readonly AudioFrame[]) => new Float32Array(frames.length * FRAME_SAMPLES).fill(0.05);

describe('splitAtPauses', () => {
  it('cuts 200 s into three pieces, each in the middle of the longest silence before its limit', () => {
    const frames = framesOf(sentence(80), silence(1), sentence(4), silence(2), sentence(80), silence(3), sentence(30));
    const pieces = splitAtPauses(samplesFor(frames), frames);
    expect(pieces.map((p) => Math.round(p.length / SAMPLE_RATE))).toEqual([86, 83, 32]);
    // The first cut lies in the 2 s silence (85–87 s), the second in the 3 s one (167–170 s).
    expect(pieces[0].length / SAMPLE_RATE).toBeCloseTo(86, 0);
    expect((pieces[0].length + pieces[1].length) / SAMPLE_RATE).toBeCloseTo(168.5, 0);
  });

  it.each([
    ['speech without a pause is cut at the limit', [sentence(100)], [90, 10]],
    ['a recording within the limit stays whole', [sentence(60)], [60]],
    ['a silence older than 20 s before the limit is not looked at', [sentence(10), silence(5), sentence(95)], [90, 20]],
  ] as [string, Stretch[], number[]][])('%s', (_, stretches, seconds) => {
    const frames = framesOf(...stretches);
    expect(splitAtPauses(samplesFor(frames), frames).map((p) => Math.round(p.length / SAMPLE_RATE))).toEqual(seconds);
  });
});

describe('recordSpokenAnswer', () => {
  const original = { ...TRANSCRIPTION_ENDPOINTS };
  let server: LoopbackServer;

  beforeAll(async () => {
    server = await startLoopbackServer((request) => speechServiceAnswer(request, { 90: 'Prima parte.', 10: 'Seconda parte.' }, 'k'));
    TRANSCRIPTION_ENDPOINTS.groq = server.url;
  });

  afterAll(async () => {
    Object.assign(TRANSCRIPTION_ENDPOINTS, original);
    await server.close();
  });

  afterEach(() => {
    vi.unstubAllGlobals();
    server.requests.length = 0;
  });

  // A capture that has already heard `frames` when it is stopped.
  function heard(frames: AudioFrame[]) {
    const stop = vi.fn(async () => samplesFor(frames));
    vi.mocked(captureMicrophone).mockImplementation(async (options?: FrameOptions) => {
      frames.forEach((frame) => options?.onFrame?.(frame));
      return { frames, flush: () => undefined, stop } satisfies MicrophoneCapture;
    });
    return stop;
  }

  it('answers an empty transcript without speech, and the recognition notice with speech but no engine', async () => {
    useTestSettings({});
    heard(framesOf(silence(3)));
    const stopReading = vi.fn();
    const silent = await (await recordSpokenAnswer('it', vi.fn(), vi.fn(), { stopReading })).stop();
    expect(silent).toMatchObject({ transcript: '', seconds: expect.closeTo(3, 1) });
    expect(silent.notice).toBeUndefined();
    expect(stopReading).toHaveBeenCalledOnce();
    heard(framesOf(sentence(2)));
    const spoken = await (await recordSpokenAnswer('it', vi.fn(), vi.fn())).stop();
    expect(spoken).toMatchObject({ transcript: '', notice: NO_RECOGNITION_NOTICE });
    expect(spoken.frames).toHaveLength(63);
    expect(server.requests).toHaveLength(0);
  });

  it('recognises the pieces in order through Whisper, primed with fillers, then with the text so far', async () => {
    useTestSettings({ groqKey: 'k' });
    installProxyShell();
    heard(framesOf(sentence(100)));
    const partial: string[] = [];
    const onFrame = vi.fn();
    const answer = await (await recordSpokenAnswer('it-IT', onFrame, (text) => partial.push(text))).stop();
    expect(onFrame).toHaveBeenCalledTimes(3125);
    expect(answer.transcript).toBe('Prima parte. Seconda parte.');
    expect(partial).toEqual(['Prima parte.', 'Prima parte. Seconda parte.']);
    const prompts = server.requests.map((r) => new Map(parseMultipart(String(r.headers['content-type']), r.body).fields).get('prompt'));
    expect(prompts).toEqual(['ehm… ehmm, eh, ehh, uhm…', 'Prima parte.']);
  });

  it('with the system recogniser answers the final texts, after late results, and shows the interim ones', async () => {
    useTestSettings({ sttEngine: 'system' });
    const made: { onresult: (event: unknown) => void; onend: () => void; stop: () => void }[] = [];
    vi.stubGlobal('webkitSpeechRecognition', class {
      onresult = (_: unknown) => undefined;
      onerror = null;
      onend = () => undefined;
      constructor() { made.push(this); }
      start() {}
      stop() {}
    });
    heard(framesOf(sentence(2)));
    const partial: string[] = [];
    const recorder = await recordSpokenAnswer('it', vi.fn(), (text) => partial.push(text));
    const result = (transcript: string, isFinal: boolean) => made[0].onresult({ resultIndex: 0, results: [{ isFinal, 0: { transcript } }] });
    result('la tesi', false);
    result('La tesi è finita.', true);
    result('e poi', false);
    const stopping = recorder.stop();
    setTimeout(() => result('Davvero.', true), 100);
    expect((await stopping).transcript).toBe('La tesi è finita. Davvero.');
    expect(partial.slice(0, 3)).toEqual(['la tesi', 'La tesi è finita.', 'La tesi è finita. e poi']);
  });

  it('cancel releases the microphone', async () => {
    useTestSettings({ groqKey: 'k' });
    installProxyShell();
    const stop = heard(framesOf(sentence(2)));
    await (await recordSpokenAnswer('it', vi.fn(), vi.fn())).cancel();
    expect(stop).toHaveBeenCalledOnce();
    expect(server.requests).toHaveLength(0);
  });
});
