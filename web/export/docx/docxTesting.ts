// Packing the test theses and reading their parts back, for the writer's tests.
import JSZip from 'jszip';
import { js2xml, xml2js } from 'xml-js';
import type { Project } from '../../document/project';
import type { PreparedDocx } from './blocks';
import { createPageEstimator } from '../../pagination/estimator';
import { packDocx } from './pack';

/** A part's XML indented, with what changes from run to run (dates, counters, media names) replaced by fixed marks. */
export function normalisedXml(xml: string): string {
  const pretty = js2xml(xml2js(xml, { compact: false }), { spaces: 2 });
  return pretty
    .replace(/(<dcterms:(?:created|modified)[^>]*>)[^<]*/g, '$1DATE')
    .replace(/(<w:bookmark(?:Start|End)\b[^>]*w:id=")\d+/g, '$1N')
    .replace(/_Toc\d+/g, '_TocN')
    .replace(/(<wp:docPr\b[^>]*\bid=")\d+/g, '$1N')
    .replace(/r:embed="rId\d+"/g, 'r:embed="rIdN"')
    .replace(/r:id="rId[A-Za-z0-9_-]{12,}"/g, 'r:id="rIdLINK"')
    .replace(/media\/[0-9a-f-]+\.(png|jpg|gif|bmp)/g, 'media/IMAGE.$1')
    .replace(/\b[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\.(png|jpg)/g, 'IMAGE.$1');
}

/** The thesis packed as the export packs it, with its page numbers. */
export async function packedParts(project: Project, prepared: PreparedDocx): Promise<{ bytes: Uint8Array; zip: JSZip; part(path: string): Promise<string> }> {
  const bytes = await packDocx(project, prepared, { pageNumbers: createPageEstimator({ guess: true }) });
  const zip = await JSZip.loadAsync(bytes);
  return {
    bytes,
    zip,
    async part(path) {
      const file = zip.file(path);
      if (!file) throw new Error(`no part ${path}`);
      return file.async('string');
    },
  };
}
