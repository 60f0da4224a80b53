// addImageFile with a store of its own holding an empty thesis, bundled into the application's
// page by telegram-import-bench.mjs for its steps taken by hand.
export { addImageFile } from '../web/editor/imageFiles';
export { useAppStore } from '../web/document/store';
export { createProject } from '../web/document/newProject';
