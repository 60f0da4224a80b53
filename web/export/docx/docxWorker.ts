// The export worker: builds and packs the Word document off the page's thread, so that a long
// thesis exports without freezing the window; the page estimate is made here too. It answers one
// request and is then ended.
import { setUiLanguage } from '../../i18n';
import { createPageEstimator } from '../../pagination/estimator';
import { buildDocxDocument } from './build';
import { packDocument } from './pack';
import { takeProject, type DocxRequest, type DocxAnswer } from './workerProtocol';

self.onmessage = async (event: MessageEvent<DocxRequest>) => {
  const request = event.data;
  let answer: DocxAnswer;
  try {
    // Texts the document takes from the interface (an untitled thesis) follow the page's language.
    await setUiLanguage(request.uiLanguage).catch(() => undefined);
    // The thesis is read once, into the document, and let go before the page estimate, the stage
    // that holds the most. Should the estimate fail, this worker answers the error and the page
    // asks a fresh one for the file without page numbers.
    const options = request.pageNumbers ? { pageNumbers: createPageEstimator({ guess: true }) } : {};
    const bytes = await packDocument(buildDocxDocument(takeProject(request), request.prepared, options));
    answer = { ok: true, bytes };
    (self as unknown as Worker).postMessage(answer, [bytes.buffer]);
  } catch (error) {
    answer = { ok: false, message: error instanceof Error ? error.message : String(error) };
    (self as unknown as Worker).postMessage(answer);
  }
};
