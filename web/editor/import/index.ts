// Document import as the frame sees it: the start screen's import card and the PDF dialog.
import { registerFrameFeatures } from '../frameFeatures';
import { importDocumentAction } from './importAction';

export { importDocumentAction } from './importAction';
export { PdfImportDialog } from './PdfImportDialog';

registerFrameFeatures({ importDocument: (font) => void importDocumentAction({ newProjectFont: font }) });
