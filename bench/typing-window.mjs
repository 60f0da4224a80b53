// Typing into a real window for the desktop benchmarks: the application's window or a bare
// WebKitGTK window (bench/bare_webview.cpp) holding a contenteditable of the same chapter.
import path from 'node:path';
import { repoRoot, startApp } from '../tests/desktop/harness.mjs';
import { PROBE, TYPING } from './typing-scenarios.mjs';

const KEY_END = '\uE010';
// Longer than the autosave's wait, so a first launch leaves its copy for a second one.
const AFTER_TYPING_MS = 3000;
const build = process.env.SCRIPTOR_BUILD_DIR ?? path.join(repoRoot, 'build');
const BARE = path.join(build, 'bench_bare_webview');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** How to launch the application on a thesis file, and the bare window on a page of it, each in a home of its own. */
export const windowLaunches = (file, page) => ({
  scriptor: { args: [file] },
  bare: { args: [page], env: { SCRIPTOR_BIN: BARE } },
});

/**
 * Both typing passes in one launch of a window (a first pass at once after opening and a settled
 * one): the keystroke-to-frame latencies of each. `root` keeps its home from launch to launch.
 */
export async function typingPasses(root, launch) {
  const app = await startApp({ root, ...launch });
  try {
    const ready = await app.waitFor(() => app.run('return !!document.querySelector(".thesis-body p:nth-of-type(4)");'), 60000);
    if (!ready) throw new Error('the chapter did not open');
    await app.run(PROBE);
    await app.webdriver('POST', `/element/${await app.element('.thesis-body p:nth-of-type(4)')}/click`, {});
    // Keys go to the focused body, where the click put the caret.
    const body = await app.element('.thesis-body');
    await app.webdriver('POST', `/element/${body}/value`, { text: KEY_END });
    const passes = [];
    for (let pass = 0; pass < 2; pass += 1) {
      await app.run('window.__latencies = [];');
      for (let i = 0; i < TYPING.bursts; i += 1) {
        for (const key of TYPING.burst) {
          await app.webdriver('POST', `/element/${body}/value`, { text: key });
          await sleep(TYPING.keyDelayMs);
        }
        await sleep(TYPING.pauseMs);
      }
      passes.push(await app.run('return window.__latencies;'));
    }
    await sleep(AFTER_TYPING_MS);
    return passes;
  } finally {
    await app.close();
  }
}
