// A private PulseAudio server for desktop tests that need a real microphone: a pipe source
// "mic" (16 kHz mono s16, the FIFO made by the module itself) as the default source, a null
// sink for anything the app plays, and a socket the app reaches through PULSE_SERVER. Recorded
// speech is played by writing a WAV file's samples into the FIFO. Runs as root too: the server
// then warns, and works the same. Start the app with SCRIPTOR_TEST_REAL_CAPTURE=1 as well, so
// that the web view uses this source instead of its made-up devices.
//
// A pipe source hands on whatever arrives, as fast as it arrives, and nothing while nobody
// writes: like a real microphone, the helper feeds it in real time, silence when nothing plays.
import { execFile, spawn } from 'node:child_process';
import { mkdir, mkdtemp, open, readFile, rm, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** The samples of a 16 kHz mono 16-bit WAV file (its "data" chunk). */
export async function wavSamples(file) {
  const bytes = await readFile(file);
  if (bytes.toString('latin1', 0, 4) !== 'RIFF' || bytes.toString('latin1', 8, 12) !== 'WAVE') throw new Error(`${file}: not a WAV file`);
  let at = 12;
  let format = null;
  while (at + 8 <= bytes.length) {
    const id = bytes.toString('latin1', at, at + 4);
    const size = bytes.readUInt32LE(at + 4);
    if (id === 'fmt ') format = { channels: bytes.readUInt16LE(at + 10), rate: bytes.readUInt32LE(at + 12), bits: bytes.readUInt16LE(at + 22) };
    if (id === 'data') {
      if (format?.channels !== 1 || format.rate !== 16000 || format.bits !== 16) throw new Error(`${file}: not 16 kHz mono 16-bit`);
      return bytes.subarray(at + 8, at + 8 + size);
    }
    at += 8 + size + (size % 2);
  }
  throw new Error(`${file}: no samples`);
}

async function waitFor(check, what) {
  for (let i = 0; i < 100; i++) {
    if (await check()) return;
    await sleep(50);
  }
  throw new Error(`the test sound server never made ${what}`);
}

const BYTES_PER_SECOND = 32000;
const FEED_STEP_MS = 20;

// Writes the queued recordings into the FIFO at 16,000 samples a second, and zeros between them.
async function startFeeder(fifo) {
  const pipe = await open(fifo, 'w');
  const queue = [];
  const started = performance.now();
  let written = 0;
  let busy = Promise.resolve();
  const step = async () => {
    const due = Math.floor(((performance.now() - started) / 1000) * BYTES_PER_SECOND / 2) * 2;
    const chunk = Buffer.alloc(Math.max(0, due - written));
    let filled = 0;
    while (filled < chunk.length && queue.length) {
      const item = queue[0];
      const taken = item.samples.copy(chunk, filled, item.at, Math.min(item.samples.length, item.at + chunk.length - filled));
      item.at += taken;
      filled += taken;
      if (item.at >= item.samples.length) {
        queue.shift();
        item.resolve();
      }
    }
    if (chunk.length) await pipe.write(chunk);
    written += chunk.length;
  };
  const timer = setInterval(() => { busy = busy.then(step); }, FEED_STEP_MS);
  return {
    queue,
    /** Stops feeding; `release` must end the FIFO's reader, which a write blocked on a full pipe waits for. */
    async stop(release) {
      clearInterval(timer);
      const drained = busy.catch(() => undefined);
      await release();
      await drained;
      await pipe.close();
    },
  };
}

export async function startSoundServer() {
  const dir = await mkdtemp(path.join(tmpdir(), 'scriptor-pulse-'));
  const runtime = path.join(dir, 'run');
  await mkdir(runtime, { mode: 0o700 });
  const socket = path.join(dir, 'native');
  const fifo = path.join(dir, 'mic.fifo');
  const env = { ...process.env, XDG_RUNTIME_DIR: runtime, HOME: dir, PULSE_SERVER: `unix:${socket}` };
  const log = [];
  const server = spawn('pulseaudio', [
    '-n', '--daemonize=no', '--exit-idle-time=-1', '--log-target=stderr',
    '-L', `module-native-protocol-unix socket=${socket} auth-anonymous=1`,
    '-L', `module-pipe-source source_name=mic file=${fifo} format=s16le rate=16000 channels=1`,
    '-L', 'module-null-sink sink_name=speakers',
  ], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  server.stderr.on('data', (chunk) => log.push(String(chunk)));
  const exists = (file) => stat(file).then(() => true, () => false);
  try {
    await waitFor(async () => (await exists(socket)) && (await exists(fifo)), 'its socket and microphone');
    await run('pactl', ['set-default-source', 'mic'], { env });
  } catch (error) {
    server.kill();
    await rm(dir, { recursive: true, force: true });
    throw new Error(`${error.message}\n${log.join('')}`);
  }
  const feeder = await startFeeder(fifo);
  return {
    /** What the app's environment needs to reach this server. */
    env: { PULSE_SERVER: `unix:${socket}` },
    log,
    /** Plays a 16 kHz mono WAV file into the microphone; resolves once all of it has been fed, in real time. */
    async play(file) {
      const samples = await wavSamples(file);
      await new Promise((resolve) => feeder.queue.push({ samples, at: 0, resolve }));
    },
    async close() {
      // With nothing capturing, the server stops reading the FIFO and the feeder's write waits on
      // a full pipe: ending the server, the FIFO's only reader, fails that write and frees the feeder.
      await feeder.stop(async () => {
        if (server.exitCode !== null || server.signalCode !== null) return;
        const ended = new Promise((resolve) => server.once('exit', resolve));
        server.kill();
        if (!(await Promise.race([ended.then(() => true), sleep(3000).then(() => false)]))) {
          server.kill('SIGKILL');
          await ended;
        }
      });
      await rm(dir, { recursive: true, force: true });
    },
  };
}
