// What archive tools say about a PDF/A copy: PDFBox Preflight, qpdf, pdffonts, pdftotext and pdfinfo.
// Each check answers a list of problems, empty when the file passes.
import { execFileSync, spawnSync } from 'node:child_process';

const PREFLIGHT_CLASSPATH = ['preflight', 'pdfbox2', 'xmpbox', 'fontbox2', 'commons-logging', 'javax.activation', 'jaxb-api']
  .map((jar) => `/usr/share/java/${jar}.jar`)
  .join(':');

// Preflight knows only the PDF/A-1b rules. Our copies are PDF/A-2b, which names its part 2 and
// allows what these reports are about: transparency, and composite fonts without a CIDSet.
const PDFA1_ONLY = [
  /^7\.11\.2 : Error on MetaData, part must be 1$/,
  /^2\.2\.1 : Invalid graphics transparency, Group has a transparency S entry/,
  /^4\.1\.2 : Transparency error, (ca|CA) entry in a ExtGState is invalid/,
  /^3\.1\.11 : Invalid Font definition, .*: The CIDSet entry is missing for the Composite Subset$/,
];

/** Preflight's report lines other than those PDF/A-2 allows. It exits 0 even for a bad file. */
export function preflightProblems(file) {
  const run = spawnSync('java', ['-cp', PREFLIGHT_CLASSPATH, 'org.apache.pdfbox.preflight.Validator_A1b', file], { encoding: 'utf8' });
  const out = `${run.stdout}${run.stderr}`;
  if (!/is (not )?a valid PDF\/A-1b file/.test(out)) return [`Preflight did not report: ${out.slice(0, 400)}`];
  return out
    .split('\n')
    .filter((line) => /^\d+(\.\d+)+ : /.test(line))
    .filter((line) => !PDFA1_ONLY.some((rule) => rule.test(line)));
}

export function qpdfProblems(file) {
  const run = spawnSync('qpdf', ['--check', file], { encoding: 'utf8' });
  return run.status === 0 && run.stdout.includes('No syntax or stream encoding errors found') ? [] : [`qpdf: ${run.stdout}${run.stderr}`];
}

/** The rows of pdffonts, one per font. */
export function fontRows(file) {
  return execFileSync('pdffonts', [file], { encoding: 'utf8' }).split('\n').slice(2).filter(Boolean);
}

/** Fonts that pdffonts lists as not embedded. */
export function unembeddedFonts(file) {
  // The last columns are emb, sub, uni, object and generation; the type may hold spaces.
  return fontRows(file).filter((row) => row.trim().split(/\s+/).at(-5) !== 'yes');
}

/** The text pdftotext extracts, pages in order. */
export function extractedText(file) {
  return execFileSync('pdftotext', ['-enc', 'UTF-8', file, '-'], { encoding: 'utf8' });
}

const ENTITIES = { '&lt;': '<', '&gt;': '>', '&amp;': '&', '&quot;': '"', '&#39;': "'" };
const unescapeXml = (text) => text.replace(/&(lt|gt|amp|quot|#39);/g, (entity) => ENTITIES[entity]);

/** The XMP packet's facts next to the document information's, as pdfinfo reads both. */
export function metadataOf(file) {
  const meta = execFileSync('pdfinfo', ['-meta', file], { encoding: 'utf8' });
  const info = Object.fromEntries(
    execFileSync('pdfinfo', ['-isodates', file], { encoding: 'utf8' })
      .split('\n')
      .map((line) => /^(\w+):\s+(.*)$/.exec(line))
      .filter(Boolean)
      .map(([, key, value]) => [key, value]),
  );
  const element = (tag) => {
    const match = new RegExp(`<${tag}>(?:<rdf:\\w+>\\s*<rdf:li[^>]*>)?([^<]*)<`).exec(meta);
    return match ? unescapeXml(match[1]) : undefined;
  };
  return {
    xmp: {
      Title: element('dc:title'),
      Author: element('dc:creator'),
      Subject: element('dc:description'),
      Keywords: element('pdf:Keywords'),
      Creator: element('xmp:CreatorTool'),
      Producer: element('pdf:Producer'),
      CreationDate: element('xmp:CreateDate'),
      ModDate: element('xmp:ModifyDate'),
    },
    info: {
      Title: info.Title,
      Author: info.Author,
      Subject: info.Subject,
      Keywords: info.Keywords,
      Creator: info.Creator,
      Producer: info.Producer,
      CreationDate: info.CreationDate,
      ModDate: info.ModDate,
    },
    documentId: element('xmpMM:DocumentID'),
  };
}
