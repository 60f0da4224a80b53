// The XMP packet of a PDF/A-2b file: the same facts as the document information, in the
// form archives read. Validators compare the two entry by entry.
import { escapeHtml } from '../../document/html';
import { xmlSafeText } from '../xmlText';
import type { PdfAInfo } from './pdfaInfo';

export interface XmpStamp {
  /** Whole seconds: the document information cannot hold more. */
  date: Date;
  producer: string;
  /** A UUID; the document and this instance of it share it. */
  id: string;
}

const text = (value: string) => escapeHtml(xmlSafeText(value));

function isoSeconds(date: Date): string {
  return date.toISOString().replace(/\.\d{3}Z$/, 'Z');
}

function alt(name: string, value: string): string {
  return `<${name}><rdf:Alt><rdf:li xml:lang="x-default">${text(value)}</rdf:li></rdf:Alt></${name}>`;
}

export function xmpPacket(info: PdfAInfo, stamp: XmpStamp): string {
  const date = isoSeconds(stamp.date);
  const keywords = info.keywords?.length ? info.keywords.join(', ') : '';
  const properties = [
    '<pdfaid:part>2</pdfaid:part>',
    '<pdfaid:conformance>B</pdfaid:conformance>',
    '<dc:format>application/pdf</dc:format>',
    alt('dc:title', info.title),
    info.author ? `<dc:creator><rdf:Seq><rdf:li>${text(info.author)}</rdf:li></rdf:Seq></dc:creator>` : '',
    info.subject ? alt('dc:description', info.subject) : '',
    `<dc:language><rdf:Bag><rdf:li>${text(info.lang)}</rdf:li></rdf:Bag></dc:language>`,
    `<xmp:CreateDate>${date}</xmp:CreateDate>`,
    `<xmp:ModifyDate>${date}</xmp:ModifyDate>`,
    `<xmp:MetadataDate>${date}</xmp:MetadataDate>`,
    `<xmp:CreatorTool>${text(info.creator)}</xmp:CreatorTool>`,
    `<pdf:Producer>${text(stamp.producer)}</pdf:Producer>`,
    keywords ? `<pdf:Keywords>${text(keywords)}</pdf:Keywords>` : '',
    `<xmpMM:DocumentID>uuid:${stamp.id}</xmpMM:DocumentID>`,
    `<xmpMM:InstanceID>uuid:${stamp.id}</xmpMM:InstanceID>`,
  ].filter(Boolean);
  return [
    '<?xpacket begin="\uFEFF" id="W5M0MpCehiHzreSzNTczkc9d"?>',
    '<x:xmpmeta xmlns:x="adobe:ns:meta/">',
    '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">',
    '<rdf:Description rdf:about=""' +
      ' xmlns:pdfaid="http://www.aiim.org/pdfa/ns/id/"' +
      ' xmlns:dc="http://purl.org/dc/elements/1.1/"' +
      ' xmlns:xmp="http://ns.adobe.com/xap/1.0/"' +
      ' xmlns:pdf="http://ns.adobe.com/pdf/1.3/"' +
      ' xmlns:xmpMM="http://ns.adobe.com/xap/1.0/mm/">',
    ...properties,
    '</rdf:Description>',
    '</rdf:RDF>',
    '</x:xmpmeta>',
    '<?xpacket end="w"?>',
  ].join('\n');
}
