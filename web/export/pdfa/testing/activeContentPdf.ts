// A two-page PDF with everything PDF/A forbids or limits: document, page and annotation
// actions (JavaScript, Launch), scripts and files in the name tree, a form, a transparency
// group without a colour space; and the links that must survive (URI, GoTo).
import { PDFDocument, PDFName, PDFString, type PDFDict, type PDFRef } from 'pdf-lib';

export const FIXTURE_LINKS = { uri: 'https://example.org/tesi', launch: 'calc.exe', script: 'app.alert("ciao")' };

export async function activeContentPdf(): Promise<Uint8Array> {
  const doc = await PDFDocument.create({ updateMetadata: false });
  const first = doc.addPage([595.28, 841.89]);
  const second = doc.addPage([595.28, 841.89]);
  first.drawRectangle({ x: 72, y: 700, width: 200, height: 40, borderWidth: 1 });
  const { context } = doc;
  const script = context.register(context.obj({ S: 'JavaScript', JS: PDFString.of(FIXTURE_LINKS.script) }));

  const link = (y: number, action: PDFDict): PDFRef =>
    context.register(context.obj({ Type: 'Annot', Subtype: 'Link', Rect: [72, y, 272, y + 20], Border: [0, 0, 0], A: action }));
  const links = [
    link(600, context.obj({ S: 'URI', URI: PDFString.of(FIXTURE_LINKS.uri) })),
    link(560, context.obj({ S: 'GoTo', D: [second.ref, PDFName.of('Fit')] })),
    link(520, context.obj({ S: 'Launch', F: PDFString.of(FIXTURE_LINKS.launch) })),
    link(480, context.obj({ S: 'JavaScript', JS: PDFString.of(FIXTURE_LINKS.script) })),
  ];
  const look = context.register(
    context.stream('0 0 1 rg 0 0 60 20 re f', { Type: 'XObject', Subtype: 'Form', BBox: [0, 0, 60, 20] }),
  );
  const button = context.register(
    context.obj({
      Type: 'Annot', Subtype: 'Widget', FT: 'Btn', Ff: 65536, T: PDFString.of('invia'), Rect: [72, 400, 132, 420],
      AP: { N: look }, A: script, AA: { D: script },
    }),
  );
  first.node.set(PDFName.of('Annots'), context.obj([...links, button]));
  first.node.set(PDFName.of('AA'), context.obj({ O: script }));
  first.node.set(PDFName.of('Group'), context.obj({ Type: 'Group', S: 'Transparency' }));

  const attachment = context.register(
    context.obj({ Type: 'Filespec', F: PDFString.of('dati.txt'), EF: { F: context.register(context.stream('dati')) } }),
  );
  const { catalog } = doc;
  catalog.set(PDFName.of('OpenAction'), script);
  catalog.set(PDFName.of('AA'), context.obj({ WC: script }));
  catalog.set(PDFName.of('AcroForm'), context.obj({ Fields: [button] }));
  catalog.set(
    PDFName.of('Names'),
    context.obj({
      JavaScript: { Names: [PDFString.of('avvio'), script] },
      EmbeddedFiles: { Names: [PDFString.of('dati.txt'), attachment] },
    }),
  );
  return doc.save({ useObjectStreams: false });
}
