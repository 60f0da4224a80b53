// @vitest-environment node
// The page numbers the Word export writes, against LibreOffice's layout of the same files: every
// heading's page in the contents and the page count in the footers within one page of where
// LibreOffice puts them, and no field instruction printed as text. LibreOffice starts once for all
// documents, with a profile of its own.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import JSZip from 'jszip';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createPageEstimator } from '../../pagination/estimator';
import { packDocx } from '../../export/docx/pack';
import { ARIAL, CALIBRI, TIMES, requireOracleFonts, type OracleFont } from '../oracleFonts';
import { LAYOUT_DOCUMENTS, layoutThesis, notesByChapter } from './documents';

const NO_PICTURES = { images: new Map(), qr: new Map() };
const ORACLE_FONTS: Record<string, OracleFont> = { times: TIMES, arial: ARIAL, calibri: CALIBRI };

function hasCommand(name: string): boolean {
  try {
    execFileSync('sh', ['-c', `command -v ${name}`], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

const available = hasCommand('soffice') && hasCommand('pdfinfo') && hasCommand('pdftotext');

interface Ours {
  /** contents bookmark to the page the contents show for it */
  headings: Map<string, number>;
  pageCount: number | undefined;
  /** every page count the footers show */
  pageCounts: Set<number>;
}

/** Our numbers, read from the file itself: the contents' page references and the footers' page count. */
async function oursOf(bytes: Uint8Array): Promise<Ours> {
  const zip = await JSZip.loadAsync(bytes);
  const document = await zip.file('word/document.xml')!.async('string');
  const headings = new Map<string, number>();
  for (const [, bookmark, page] of document.matchAll(/PAGEREF (_Toc\d+) \\h<\/w:instrText><\/w:r><w:r><w:fldChar w:fldCharType="separate"><\/w:fldChar><w:t xml:space="preserve">(\d+)<\/w:t>/g)) {
    headings.set(bookmark, Number(page));
  }
  const footers = await Promise.all(Object.keys(zip.files).filter((name) => /^word\/footer\d+\.xml$/.test(name)).map((name) => zip.file(name)!.async('string')));
  const counts = footers.flatMap((xml) => [...xml.matchAll(/NUMPAGES<\/w:instrText><w:fldChar w:fldCharType="separate"(?:\/>|><\/w:fldChar>)<w:t xml:space="preserve">(\d+)/g)].map((m) => Number(m[1])));
  return { headings, pageCount: counts[0], pageCounts: new Set(counts) };
}

/** LibreOffice's pages: the page of every destination (names as LibreOffice writes them) and the count. */
function theirsOf(pdf: string): { pages: number; destinations: Map<string, number> } {
  const pages = Number(/^Pages:\s+(\d+)/m.exec(execFileSync('pdfinfo', [pdf], { encoding: 'utf8' }))?.[1]);
  const destinations = new Map<string, number>();
  for (const line of execFileSync('pdfinfo', ['-dests', pdf], { encoding: 'utf8' }).split('\n')) {
    const match = /^\s*(\d+)\s+\[.*\]\s+"(.*)"\s*$/.exec(line);
    if (match) destinations.set(match[2], Number(match[1]));
  }
  return { pages, destinations };
}

/** A bookmark's name as LibreOffice writes it among the PDF's destinations. */
const destinationName = (bookmark: string) => bookmark.replace(/_/g, '5F');

if (!available && process.env.CI === 'true') {
  it('needs LibreOffice and poppler to compare page numbers', () => {
    throw new Error('soffice, pdfinfo or pdftotext is missing: install libreoffice-writer-nogui and poppler-utils');
  });
} else if (!available) {
  it.skip('page numbers against LibreOffice (soffice, pdfinfo or pdftotext is missing)', () => undefined);
}

describe.runIf(available)('page numbers of the Word export against LibreOffice', () => {
  const dir = mkdtempSync(join(tmpdir(), 'scriptor-layout-'));
  const ours = new Map<string, Ours>();

  beforeAll(async () => {
    requireOracleFonts([...new Set(LAYOUT_DOCUMENTS.map((d) => ORACLE_FONTS[d.font]))]);
    const files: string[] = [];
    for (const definition of LAYOUT_DOCUMENTS) {
      const bytes = await packDocx(layoutThesis(definition), NO_PICTURES, { pageNumbers: createPageEstimator({ guess: true }) });
      ours.set(definition.name, await oursOf(bytes));
      const file = join(dir, `${definition.name}.docx`);
      writeFileSync(file, bytes);
      files.push(file);
    }
    const filter = 'pdf:writer_pdf_Export:{"ExportBookmarksToPDFDestination":{"type":"boolean","value":"true"}}';
    execFileSync('soffice', [
      '--headless', '--norestore', `-env:UserInstallation=file://${join(dir, 'profile')}`, '--convert-to', filter, '--outdir', dir, ...files,
    ], { stdio: 'ignore', timeout: 180_000 });
  }, 200_000);

  afterAll(() => rmSync(dir, { recursive: true, force: true }));

  function compared(name: string) {
    const pdf = join(dir, `${name}.pdf`);
    // soffice answers 0 even for a file it could not load.
    expect(existsSync(pdf), `LibreOffice made no PDF of ${name}`).toBe(true);
    return { pdf, theirs: theirsOf(pdf), ours: ours.get(name)! };
  }

  it.each(LAYOUT_DOCUMENTS.map((d) => [d.name]))('%s: 10 to 30 pages, every number written, no field instruction printed as text', (name) => {
    const { pdf, theirs, ours: { headings, pageCounts } } = compared(name);
    expect(theirs.pages).toBeGreaterThanOrEqual(10);
    expect(theirs.pages).toBeLessThanOrEqual(30);
    expect(headings.size).toBeGreaterThan(5);
    for (const bookmark of headings.keys()) expect(theirs.destinations.has(destinationName(bookmark)), bookmark).toBe(true);
    expect(pageCounts.size).toBe(1);
    const text = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' });
    for (const instruction of ['TOC \\h', 'PAGEREF', 'HYPERLINK']) expect(text).not.toContain(instruction);
  });

  // The notes restart in every chapter, as Word numbers them; each reference is a raised number
  // right after a word of the text.
  const withNotes = LAYOUT_DOCUMENTS.filter((d) => d.footnoteEvery > 0);
  it.each(withNotes.map((d) => [d.name, d]))('%s: LibreOffice numbers the notes from 1 in every chapter', (name, definition) => {
    const { pdf } = compared(name);
    const text = execFileSync('pdftotext', ['-raw', pdf, '-'], { encoding: 'utf8' });
    const marks = [...text.matchAll(/\p{Ll}(\d{1,3})(?!\d)/gu)].map((m) => Number(m[1]));
    expect(marks).toEqual(notesByChapter(definition).flatMap((count) => Array.from({ length: count }, (_, i) => i + 1)));
  });

  it.each(LAYOUT_DOCUMENTS.map((d) => [d.name]))('%s: every heading and the page count within one page of LibreOffice', (name) => {
    const { theirs, ours: { headings, pageCount } } = compared(name);
    const drift = [...headings].map(([bookmark, page]) => ({ bookmark, ours: page, theirs: theirs.destinations.get(destinationName(bookmark)) }));
    expect(drift.filter((d) => d.theirs === undefined || Math.abs(d.ours - d.theirs) > 1)).toEqual([]);
    expect(Math.abs((pageCount ?? Number.NaN) - theirs.pages)).toBeLessThanOrEqual(1);
  });
});
