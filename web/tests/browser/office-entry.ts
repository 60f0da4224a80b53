// What the office bench runs in the page: the HTML export and the two packages, where the page's
// own HTML parser and image decoders serve the EPUB and ODT writers.
export { exportHtml } from '../../export/htmlExport';
export { exportOdt } from '../../export/odt';
export { exportEpub } from '../../export/epub';
