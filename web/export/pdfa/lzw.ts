// PDF/A forbids LZW compression. A stream compressed with it is unpacked up to and including
// its LZW step and packed again with Flate, which takes the same predictor parameters, so the
// filters after that step and the data they see stay as they were.
import { PDFArray, PDFDict, PDFName, PDFRawStream, decodePDFRawStream, type PDFContext, type PDFObject } from 'pdf-lib';
import { i18nMark } from '../../i18n';
import { dictOf, namesOf, pdfName, resolved } from './pdfObjects';

export const LZW_NOT_CONVERTIBLE = i18nMark('Il PDF contiene dati compressi con LZW che non si possono convertire: non può diventare PDF/A.');

const LZW = '/LZWDecode';
/** Filters that may stand before the LZW step: pdf-lib unpacks them, and without parameters nothing else shapes their output. */
const UNPACKED_BEFORE = new Set(['/FlateDecode', '/ASCII85Decode', '/ASCIIHexDecode', '/RunLengthDecode']);

function paramsAt(context: PDFContext, value: PDFObject | undefined, index: number, count: number): PDFDict | undefined {
  const params = resolved(context, value);
  if (params instanceof PDFArray) return dictOf(context, params.get(index));
  return count === 1 ? dictOf(context, params) : undefined;
}

function unpack(context: PDFContext, bytes: Uint8Array, filter: string, params: PDFDict | undefined): Uint8Array {
  const dict = context.obj({ Filter: PDFName.of(filter.slice(1)) });
  if (params) dict.set(pdfName('DecodeParms'), params);
  return decodePDFRawStream(PDFRawStream.of(dict, bytes)).decode();
}

function repacked(context: PDFContext, stream: PDFRawStream): PDFRawStream {
  const filters = namesOf(context, stream.dict.get(pdfName('Filter')));
  const at = filters.indexOf(LZW);
  const rawParams = stream.dict.get(pdfName('DecodeParms'));
  const params = filters.map((_, index) => paramsAt(context, rawParams, index, filters.length));
  if (filters.slice(0, at).some((filter, index) => !UNPACKED_BEFORE.has(filter) || params[index])) throw new Error(LZW_NOT_CONVERTIBLE);
  let bytes = stream.contents;
  for (let index = 0; index <= at; index++) bytes = unpack(context, bytes, filters[index], params[index]);

  const lzwParams = params[at]?.clone(context);
  lzwParams?.delete(pdfName('EarlyChange'));
  const keptFilters = ['/FlateDecode', ...filters.slice(at + 1)].map((filter) => PDFName.of(filter.slice(1)));
  const keptParams = [lzwParams, ...params.slice(at + 1)];
  const result = context.flateStream(bytes);
  for (const [key, value] of stream.dict.entries()) {
    if (key !== pdfName('Filter') && key !== pdfName('DecodeParms') && key !== pdfName('Length')) result.dict.set(key, value);
  }
  result.dict.set(pdfName('Filter'), keptFilters.length === 1 ? keptFilters[0] : context.obj(keptFilters));
  if (keptParams.some(Boolean)) {
    result.dict.set(pdfName('DecodeParms'), keptParams.length === 1 ? keptParams[0]! : context.obj(keptParams.map((entry) => entry ?? null)));
  }
  return result;
}

/** Packs every LZW stream of the file with Flate instead; throws when one cannot be unpacked. */
export function replaceLzwStreams(context: PDFContext): void {
  for (const [ref, object] of context.enumerateIndirectObjects()) {
    if (!(object instanceof PDFRawStream) || !namesOf(context, object.dict.get(pdfName('Filter'))).includes(LZW)) continue;
    try {
      context.assign(ref, repacked(context, object));
    } catch {
      throw new Error(LZW_NOT_CONVERTIBLE);
    }
  }
}
