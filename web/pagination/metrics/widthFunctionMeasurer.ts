// A measurer built on a width function the caller gives; line metrics and fonts as the tables.
import { measureWithTabs, requestFont, requestSize, type FontRequest, type Measurer } from './measurer';

/** Width in points of a text in a font, as the caller measures it. */
export type MeasureWidth = (text: string, font: { name: string; size: number; bold: boolean; italic: boolean }) => number;

export function createWidthFunctionMeasurer(measure: MeasureWidth, tables: Measurer): Measurer {
  return {
    measureWidth(text: string, request: FontRequest) {
      const font = { name: requestFont(request), size: requestSize(request), bold: !!request.bold, italic: !!request.italic };
      const scale = (request.scale ?? 100) / 100;
      const spacing = request.characterSpacing ?? 0;
      return measureWithTabs(text, (piece) => measure(piece, font) * scale + spacing * [...piece].length);
    },
    measureLineHeight: (request) => tables.measureLineHeight(request),
    measureDescent: (request) => tables.measureDescent(request),
    measureTextHeight: () => undefined,
    unknownCharacter: () => undefined,
    unknownFont: (request, text) => tables.unknownFont(request, text),
    unknownShaping: () => undefined,
  };
}
