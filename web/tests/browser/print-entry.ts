// What the print preview test runs in the page: a thesis fixture, its print document and the paginator.
export { createProject } from '../../document/newProject';
export { printDocument } from '../../export/print/printDocument';
export { paginate } from '../../export/print/paginate';
export { measuredPagesFromPreview } from '../../export/print/measuredPages';
