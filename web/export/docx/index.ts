// The Word export: pictures and codes are prepared on the page, the document is built and packed
// in a module worker of our own origin (in the caller where there is no worker, as in tests),
// together with the page estimate its contents, page references and page counts are written from.
import type { Project } from '../../document/project';
import { getUiLanguage, translate } from '../../i18n';
import { createPageEstimator } from '../../pagination/estimator';
import { packDocx } from './pack';
import { preparationSteps, prepareDocxImages, type Progress } from './prepare';
import { docxRequest, preparedBuffers, type DocxAnswer, type DocxRequest } from './workerProtocol';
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

/** One request to a fresh export worker; the buffers are moved only on the last request. */
function packInWorker(request: DocxRequest, moveBuffers: boolean): Promise<Uint8Array> {
  return new Promise((resolve, reject) => {
    const worker = new Worker(new URL('./docxWorker.ts', import.meta.url), { type: 'module' });
    const fail = (message: string) => {
      worker.terminate();
      reject(new Error(message));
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
    worker.postMessage(request, moveBuffers ? preparedBuffers(request.prepared) : []);
  });
}

/**
 * Packs with page numbers in a worker; when that worker reports an error or dies, a second one
 * packs once more without them, so the file is still written and Word computes the numbers.
 */
async function packOffThePage(project: Project, prepared: PreparedDocx): Promise<Uint8Array> {
  const request = docxRequest(project, prepared, getUiLanguage(), true);
  try {
    return await packInWorker(request, false);
  } catch {
    try {
      return await packInWorker({ ...request, pageNumbers: false }, true);
    } catch (error) {
      throw new Error(translate('Esportazione non riuscita: {msg}', { msg: (error as Error).message }));
    }
  }
}

/** The bytes of the thesis as a .docx package, with its page numbers; the project is left as it is. */
export async function exportDocx(project: Project, options: DocxExportOptions = {}): Promise<Uint8Array> {
  const total = preparationSteps(project) + 1;
  let done = 0;
  const step = () => options.onProgress?.(++done, total);
  const prepared = await prepareDocxImages(project, step);
  const bytes = typeof Worker === 'undefined'
    ? await packDocx(project, prepared, { pageNumbers: createPageEstimator({ guess: true }) })
    : await packOffThePage(project, prepared);
  step();
  return bytes;
}
