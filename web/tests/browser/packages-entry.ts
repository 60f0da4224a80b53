// What the package test runs in the page: the EPUB and ODT writers and the hostile thesis.
export { exportEpub } from '../../export/epub';
export { exportOdt } from '../../export/odt';
export { HOSTILE_LINKS, HOSTILE_PICTURES, hostileThesis } from '../../export/testing/officeThesis';
