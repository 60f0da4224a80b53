// Other programs read the files: mammoth and python-docx as readers of the XML, LibreOffice as
// the one that lays them out. LibreOffice starts once for both theses, with a profile of its own.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import mammoth from 'mammoth';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { packDocx } from './pack';
import { preparedA, thesisA, thesisB } from './testFixtures';

const dir = mkdtempSync(join(tmpdir(), 'scriptor-docx-'));
const files = { a: join(dir, 'a.docx'), b: join(dir, 'b.docx') };
let bytesA: Uint8Array;

beforeAll(async () => {
  bytesA = await packDocx(thesisA(), preparedA());
  writeFileSync(files.a, bytesA);
  writeFileSync(files.b, await packDocx(thesisB(), preparedA()));
});

afterAll(() => rmSync(dir, { recursive: true, force: true }));

describe('the Word files read elsewhere', () => {
  it('mammoth finds the headings, notes, links, pictures and the text after a vertical tab in A', async () => {
    const { value: html } = await mammoth.convertToHtml({ buffer: Buffer.from(bytesA) });
    expect(html).toMatch(/<h1><a id="_Toc\d+"><\/a><a id="g_c_metodo"><\/a>1\. Metodo<\/h1>/);
    expect(html).toMatch(/<h2><a id="_Toc\d+"><\/a><a id="g_h_fonti"><\/a>1\.1\s+Fonti<\/h2>/);
    expect(html).toContain('Prima nota.');
    expect(html).toContain('href="https://example.org/a%20b"');
    expect(html).not.toContain('javascript:');
    expect(html).toContain('dopo il tabulatore verticale.');
    // The figure, two attached pages and two appendix codes; the broken figure has none.
    expect(html.match(/<img /g)).toHaveLength(5);
    expect(html).toContain('href="#g_fig_one_a_2"');
  });

  it('python-docx reads the Letter page, the bare chapter opening and the swapped even head of B', () => {
    const script = [
      'import docx, sys',
      'd = docx.Document(sys.argv[1])',
      's = d.sections[1]',
      'print(round(s.page_width / 635), round(s.page_height / 635), round(s.left_margin / 635), round(s.right_margin / 635))',
      'print(s.different_first_page_header_footer, d.settings.odd_and_even_pages_header_footer)',
      'print(repr(s.header.paragraphs[0].text), repr(s.even_page_header.paragraphs[0].text), repr(s.first_page_header.paragraphs[0].text))',
    ].join('\n');
    const out = execFileSync('/usr/bin/python3', ['-c', script, files.b], { encoding: 'utf8' }).trim().split('\n');
    expect(out[0]).toBe('12242 15842 1701 1418');
    expect(out[1]).toBe('True True');
    expect(out[2]).toBe("'La lingua in classe\\t\\t1. المقدمة' '1. المقدمة\\t\\tLa lingua in classe' ''");
  });

  it('LibreOffice lays out both theses', () => {
    const profile = join(dir, 'profile');
    execFileSync('soffice', [
      '--headless', '--norestore', `-env:UserInstallation=file://${profile}`, '--convert-to', 'pdf', '--outdir', dir, files.a, files.b,
    ], { stdio: 'ignore', timeout: 120_000 });
    // soffice answers 0 even for a file it could not load: the PDF must exist and read as one.
    for (const name of ['a', 'b']) {
      const pdf = join(dir, `${name}.pdf`);
      expect(existsSync(pdf)).toBe(true);
      expect(execFileSync('pdfinfo', [pdf], { encoding: 'utf8' })).toMatch(/Pages:\s+\d+/);
    }
    const text = execFileSync('pdftotext', ['-layout', join(dir, 'a.pdf'), '-'], { encoding: 'utf8' });
    for (const title of ['1. Metodo', '2. Risultati', 'Bibliografia', 'Collegamenti']) expect(text).toContain(title);
    expect(text).toMatch(/1\.\s+Nuova lista/);
    expect(text).toMatch(/3\.\s+Dal tre/);
    // Numbered lists inside bulleted ones, in both chapters: each counts on its own, from its start.
    expect(text).toMatch(/a\.\s+Sotto uno/);
    expect(text).toMatch(/b\.\s+Sotto due/);
    expect(text).toMatch(/c\.\s+Sotto dal tre/);
    expect(text).toMatch(/a\.\s+Di nuovo sotto uno/);
    expect(text).toContain('QR 1');
    // Notes restarting per chapter are not checked here: LibreOffice 7.4 counts a per-section
    // restart per chapter and leaves every note it reads after the first restarting section at
    // 0 but the first (a hand-written three-section file shows the same), so the restart is
    // checked in the golden document and settings instead.
    expect(text).not.toContain('TOC \\h');
  }, 150_000);
});
