// Small readers over pdf-lib's object graph, shared by the PDF/A passes: a value resolved
// through its reference and taken as the kind of object a pass expects, or undefined.
import { PDFArray, PDFDict, PDFName, PDFRef, PDFStream, type PDFContext, type PDFObject } from 'pdf-lib';

export const pdfName = (key: string): PDFName => PDFName.of(key);

export function resolved(context: PDFContext, value: PDFObject | undefined): PDFObject | undefined {
  return value instanceof PDFRef ? context.lookup(value) : value;
}

/** A dictionary, or a stream's dictionary. */
export function dictOf(context: PDFContext, value: PDFObject | undefined): PDFDict | undefined {
  const object = resolved(context, value);
  if (object instanceof PDFDict) return object;
  return object instanceof PDFStream ? object.dict : undefined;
}

export function arrayOf(context: PDFContext, value: PDFObject | undefined): PDFArray | undefined {
  const object = resolved(context, value);
  return object instanceof PDFArray ? object : undefined;
}

/** The objects a dictionary, stream or array holds directly. */
export function childrenOf(value: PDFObject): PDFObject[] {
  if (value instanceof PDFArray) return value.asArray();
  const dict = value instanceof PDFStream ? value.dict : value instanceof PDFDict ? value : undefined;
  return dict ? dict.values() : [];
}

/** A filter or colour space entry as a list of names (a single name or an array of them). */
export function namesOf(context: PDFContext, value: PDFObject | undefined): string[] {
  const object = resolved(context, value);
  if (object instanceof PDFName) return [object.asString()];
  return object instanceof PDFArray ? object.asArray().map((item) => String(resolved(context, item))) : [];
}
