// The document import road with the store it adopts pictures into, for a test in a real page.
export { importDocument } from '../../editor/import/importDocument';
export { useAppStore } from '../../document/store';
export { createProject } from '../../document/newProject';
