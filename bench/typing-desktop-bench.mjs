// Keystroke-to-frame latency of the chapter editor in the real WebKitGTK window, for the theses
// of typing-scenarios.mjs opened from the command line, each beside a bare WebKitGTK window
// (bench/bare_webview.cpp) holding a contenteditable of the same chapter, in the same run.
// Every window is launched twice on the same home: a first launch (fresh home and caches) and
// a second one that finds what the first left (settings, recent files, the autosave copy, the
// engine's caches). The typing runs twice in each window, a first pass at once after opening
// and a settled pass, and each is reported against the bare window as a ratio.
// Needs the built application and bench_bare_webview (SCRIPTOR_BUILD_DIR, default build/) and
// an X display. Run from the repository root (an argument keeps the scenarios whose name has it):
//   bench/desktop.sh typing-desktop-bench.mjs [100,000]
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { SCENARIOS, chapterPage, latencyFigures } from './typing-scenarios.mjs';
import { typingPasses, windowLaunches } from './typing-window.mjs';

const folder = await mkdtemp(path.join(tmpdir(), 'scriptor-typing-'));
try {
  const only = process.argv[2] ?? '';
  for (const [i, scenario] of SCENARIOS.entries()) {
    if (!scenario.name.includes(only)) continue;
    const text = scenario.file();
    const file = path.join(folder, `bench-${i}.scriptor`);
    const page = path.join(folder, `bench-${i}.html`);
    await writeFile(file, text);
    await writeFile(page, chapterPage(text));
    const launches = windowLaunches(file, page);
    const windows = {
      scriptor: { root: await mkdtemp(path.join(folder, 'app-')), launch: launches.scriptor },
      bare: { root: await mkdtemp(path.join(folder, 'bare-')), launch: launches.bare },
    };
    const rows = [];
    for (const launch of ['first launch', 'second launch']) {
      const [app, bare] = [await typingPasses(windows.scriptor.root, windows.scriptor.launch), await typingPasses(windows.bare.root, windows.bare.launch)];
      rows.push({ name: `${launch}, first pass`, app: app[0], bare: bare[0] });
      rows.push({ name: `${launch}, settled pass`, app: app[1], bare: bare[1] });
    }
    console.log(`keystroke-to-frame latency, WebKitGTK window against a bare one: ${scenario.name}`);
    for (const row of rows) {
      const [a, b] = [latencyFigures(row.app), latencyFigures(row.bare)];
      console.log(
        `  ${row.name.padEnd(28)} p50 ${a.p50.toFixed(1).padStart(6)} / ${b.p50.toFixed(1).padStart(6)} ms` +
          `  p95 ${a.p95.toFixed(1).padStart(6)} / ${b.p95.toFixed(1).padStart(6)} ms` +
          `  ratio p50 x${(a.p50 / b.p50).toFixed(2)}, p95 x${(a.p95 / b.p95).toFixed(2)} (aim p95 <= x1.20; ${a.n} keys)`,
      );
    }
  }
} finally {
  await rm(folder, { recursive: true, force: true });
}
