import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { exportHtml } from './htmlExport';
import { smallThesis } from './testing/smallThesis';

const dir = mkdtempSync(path.join(tmpdir(), 'scriptor-html-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));
const VNU = createRequire(import.meta.url)('vnu-jar') as string;

interface VnuMessage {
  type: string;
  message: string;
  extract?: string;
}

// The HTML as the reference checker of the web platform reads it.
function vnuErrors(html: string): VnuMessage[] {
  const file = path.join(dir, 'page.html');
  writeFileSync(file, html);
  // The checker writes its report to the error stream.
  const { stderr } = spawnSync('java', ['-jar', VNU, '--errors-only', '--format', 'json', '--exit-zero-always', file], { encoding: 'utf8' });
  return (JSON.parse(stderr) as { messages: VnuMessage[] }).messages;
}

// The checker runs in a Java VM of its own: its start alone takes a second or two.
const CHECKER_TIME = 30_000;

describe('single-page HTML export', () => {
  it('is a valid document in which the typed text stays text', () => {
    const html = exportHtml(smallThesis({ font: 'garamond' }));
    expect(vnuErrors(html)).toEqual([]);
    expect(html).not.toMatch(/<img src=x|<script>alert/);
    expect(html).toContain('&lt;img src=x onerror=alert(1)&gt; &lt;script&gt;alert(2)&lt;/script&gt; &amp; &quot;virgolette&quot;');
    expect(html).toContain('<title>La lingua &amp; la rete — Anna &quot;Nina&quot; Bianchi</title>');
    expect(html).toContain('https://fonts.googleapis.com/css2?family=EB+Garamond:ital,wght@0,400..700;1,400..700&amp;display=swap');
    expect(html.match(/<li class="l\d"><a href="#[^"]+">/g)).toEqual([
      '<li class="l1"><a href="#g-intro">', '<li class="l1"><a href="#g-c1">', '<li class="l2"><a href="#g-h1">', '<li class="l1"><a href="#bibliografia">',
    ]);
    expect(html).toContain('<iframe src="https://www.youtube-nocookie.com/embed/dQw4w9WgXcQ"');
  }, CHECKER_TIME);

  it('keeps a right-to-left thesis right to left and a thesis without author free of empty fields', () => {
    const html = exportHtml(smallThesis({ author: '', university: '', languages: { primary: 'ar', secondary: [] } }));
    expect(html).toContain('<html lang="ar" dir="rtl">');
    expect(html).not.toContain('name="author"');
    expect(html).toContain('<p class="colophon">A.A. 2024/25</p>');
    expect(vnuErrors(html)).toEqual([]);
  }, CHECKER_TIME);

  it('shows a dark export paper whatever the reader prefers', () => {
    const project = smallThesis();
    project.layout = { ...project.layout, paperMode: 'color', paperColor: '#1E1E24', paperInExport: true };
    const html = exportHtml(project);
    expect(html).toMatch(/:root\{--bg:#1E1E24;--fg:#ECE9E1;[^}]*color-scheme:dark\}/);
    expect(html).toMatch(/@media \(prefers-color-scheme:dark\)\{:root\{--bg:#1E1E24;[^}]*\}\.gx-figure img\{filter:none\}\}\n?$/m);
    expect(exportHtml(smallThesis())).not.toMatch(/[;{]color-scheme:/);
  });
});
