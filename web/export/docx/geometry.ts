// Page geometry of the Word document: paper sizes, margins and the text area, in twips and in
// the 96-per-inch pixels that pictures are measured in.
import type { PageLayout } from '../../document/project';

export const TWIPS_PER_CM = 567;
export const PIXELS_PER_CM = 37.8;

const PAPER_CM: Readonly<Record<string, { width: number; height: number }>> = {
  A4: { width: 21, height: 29.7 },
  Letter: { width: 21.59, height: 27.94 },
  B5: { width: 17.6, height: 25 },
  A5: { width: 14.8, height: 21 },
};

// Absurd margins could leave no room at all; sizes and tab stops are never worked out from less.
const SMALLEST_TEXT_CM = 1;

export const twips = (cm: number): number => Math.round(cm * TWIPS_PER_CM);

export interface PageGeometry {
  width: number;
  height: number;
  top: number;
  bottom: number;
  left: number;
  right: number;
  header: number;
  footer: number;
  /** twips */
  textWidth: number;
  /** centimetres, at least 1 */
  textWidthCm: number;
  textHeightCm: number;
}

const centimetres = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) && value >= 0 ? value : 0);

type MarginLayout = Pick<PageLayout, 'paper' | 'marginTop' | 'marginBottom' | 'marginInner' | 'marginOuter'>;

export function pageGeometry(layout: MarginLayout): PageGeometry {
  const paper = Object.hasOwn(PAPER_CM, layout.paper) ? PAPER_CM[layout.paper] : PAPER_CM.A4;
  const top = centimetres(layout.marginTop);
  const bottom = centimetres(layout.marginBottom);
  const inner = centimetres(layout.marginInner);
  const outer = centimetres(layout.marginOuter);
  const textWidthCm = Math.max(SMALLEST_TEXT_CM, paper.width - inner - outer);
  return {
    width: twips(paper.width),
    height: twips(paper.height),
    top: twips(top),
    bottom: twips(bottom),
    left: twips(inner),
    right: twips(outer),
    header: twips(top / 2.4),
    footer: twips(bottom / 2.4),
    textWidth: twips(textWidthCm),
    textWidthCm,
    textHeightCm: Math.max(SMALLEST_TEXT_CM, paper.height - top - bottom),
  };
}
