// The Word export: pictures and codes are prepared on the page, the document is built and packed
// in a module worker of our own origin (in the caller where there is no worker, as in tests).
import type { Project } from '../../document/project';
import { getUiLanguage, translate } from '../../i18n';
import { packDocx } from './pack';
import { preparationSteps, prepareDocxImages, type Progress } from './prepare';
import { docxRequest, preparedBuffers, type DocxAnswer } from './workerProtocol';
import type { PreparedDocx } from './blocks';

export { buildDocxDocument, type DocxBuildOptions } from './build';
export { prepareDocxImages } from './prepare';
export { packDocx } from './pack';
export { registerWriterPass, documentFacts, type WriterPass, type PassContext, type DocxPart } from './writerPasses';
export type { PreparedDocx, PreparedImage } from './blocks';

export interface DocxExportOptions {
  /** Told as each stage ends: pictures and codes one by one, then building and packing. */
  onProgress?: Progress;
}

export const DOCX_MIME = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document';

function packInWorker(project: Project, prepared: PreparedDocx): Promise<Uint8Array> {
  return new Promise((resolve, reject) => {
    const worker = new Worker(new URL('./docxWorker.ts', import.meta.url), { type: 'module' });
    const fail = (message: string) => {
      worker.terminate();
      reject(new Error(translate('Esportazione non riuscita: {msg}', { msg: message })));
    };
    worker.onmessage = (event: MessageEvent<DocxAnswer>) => {
      const answer = event.data;
      if (!answer.ok) {
        fail(answer.message);
        return;
      }
      worker.terminate();
      resolve(answer.bytes);
    };
    worker.onerror = (event) => {
      event.preventDefault();
      fail(event.message || 'worker');
    };
    const request = docxRequest(project, prepared, getUiLanguage());
    worker.postMessage(request, preparedBuffers(request.prepared));
  });
}

/** The bytes of the thesis as a .docx package; the project is left as it is. */
export async function exportDocx(project: Project, options: DocxExportOptions = {}): Promise<Uint8Array> {
  const total = preparationSteps(project) + 1;
  let done = 0;
  const step = () => options.onProgress?.(++done, total);
  const prepared = await prepareDocxImages(project, step);
  const bytes = typeof Worker === 'undefined' ? await packDocx(project, prepared) : await packInWorker(project, prepared);
  step();
  return bytes;
}

