// What the Word export test runs in the page: the export as the app calls it (packed in its worker)
// and the packing on the page that a window without workers uses, on the same generated thesis.
import { createPageEstimator } from '../../pagination/estimator';
import { exportDocx, packDocx, prepareDocxImages } from '../../export/docx';
import { LAYOUT_DOCUMENTS, layoutThesis } from '../docx-layout/documents';
import type { Project } from '../../document/project';

export { exportDocx };

export const thesis = (name: string): Project => layoutThesis(LAYOUT_DOCUMENTS.find((d) => d.name === name)!);

export async function packOnThePage(project: Project): Promise<Uint8Array> {
  return packDocx(project, await prepareDocxImages(project), { pageNumbers: createPageEstimator({ guess: true }) });
}
