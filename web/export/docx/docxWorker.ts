// The export worker: builds and packs the Word document off the page's thread, so that a long
// thesis exports without freezing the window; the page estimate is made here too. It answers one
// request and is then ended.
import { setUiLanguage } from '../../i18n';
import { createPageEstimator } from '../../pagination/estimator';
import { packDocx } from './pack';
import type { DocxRequest, DocxAnswer } from './workerProtocol';

self.onmessage = async (event: MessageEvent<DocxRequest>) => {
  const { project, prepared, uiLanguage, pageNumbers } = event.data;
  let answer: DocxAnswer;
  try {
    // Texts the document takes from the interface (an untitled thesis) follow the page's language.
    await setUiLanguage(uiLanguage).catch(() => undefined);
    const bytes = await packDocx(project, prepared, pageNumbers ? { pageNumbers: createPageEstimator({ guess: true }) } : {});
    answer = { ok: true, bytes };
    (self as unknown as Worker).postMessage(answer, [bytes.buffer]);
  } catch (error) {
    answer = { ok: false, message: error instanceof Error ? error.message : String(error) };
    (self as unknown as Worker).postMessage(answer);
  }
};
