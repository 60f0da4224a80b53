// The fonts an outside reader lays our files out in, and the font files tests measure with. A
// machine without the metric-compatible face quietly draws the text in another font and every page
// moves, so a test that compares pages asks fontconfig first, and one that reads a font file looks
// for it first; either fails naming the Debian package to install.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';

export interface OracleFont {
  /** the font name the document asks for */
  family: string;
  /** the metric-compatible families fontconfig may answer with */
  faces: readonly string[];
  /** the Debian package that carries it */
  debianPackage: string;
}

export const TIMES: OracleFont = { family: 'Times New Roman', faces: ['Liberation Serif', 'Tinos'], debianPackage: 'fonts-liberation2' };
export const ARIAL: OracleFont = { family: 'Arial', faces: ['Liberation Sans', 'Arimo'], debianPackage: 'fonts-liberation2' };
export const CALIBRI: OracleFont = { family: 'Calibri', faces: ['Carlito'], debianPackage: 'fonts-crosextra-carlito' };

/** The family fontconfig gives for a name, or undefined without fontconfig. */
function matchedFamily(family: string): string | undefined {
  try {
    return execFileSync('fc-match', ['-f', '%{family}', family], { encoding: 'utf8' });
  } catch {
    return undefined;
  }
}

/** One line per font the machine would draw in another face, naming the package that is missing. */
export function missingOracleFonts(fonts: readonly OracleFont[]): string[] {
  return fonts.flatMap(({ family, faces, debianPackage }) => {
    const matched = matchedFamily(family);
    if (matched === undefined) return [`fc-match is missing, so the face of ${family} is unknown: install fontconfig`];
    const families = matched.split(',').map((name) => name.trim());
    if (families.some((name) => faces.includes(name))) return [];
    return [`${family} would be drawn in ${families[0] || 'no font'}, not ${faces.join(' or ')}: install ${debianPackage}`];
  });
}

/** Throws, naming the packages, unless every font is drawn in its metric-compatible face. */
export function requireOracleFonts(fonts: readonly OracleFont[]): void {
  const missing = missingOracleFonts(fonts);
  if (missing.length) throw new Error(`The reader would lay the text out in other fonts:\n${missing.join('\n')}`);
}

/** The bytes of a font file a test measures with, or an error naming the Debian package that carries it. */
export function oracleFontFile(path: string, debianPackage: string): Uint8Array {
  if (!existsSync(path)) throw new Error(`The font file ${path} is missing: install ${debianPackage}`);
  return readFileSync(path);
}
