// The OpenDocument text of one language version of the thesis, as the bytes of its package.
import type { Project } from '../../document/project';
import { documentLanguage } from '../../document/labels';
import { translate } from '../../i18n';
import { renderContext } from '../html';
import { escapeXml } from '../xmlText';
import { zipPackage } from '../zipPackage';
import { pictureSources, readPackagePicture, readPictures, type PictureReader } from '../pictureFiles';
import { odtBody, type PackagePicture } from './content';
import { CONTENT_STYLES, NAMESPACES, ODF_VERSION, stylesXml } from './styles';

export const ODT_MIME = 'application/vnd.oasis.opendocument.text';

const XML_DECLARATION = '<?xml version="1.0" encoding="UTF-8"?>';

/** An ISO time without fractional seconds. */
export const isoSeconds = (date: Date): string => date.toISOString().replace(/\.\d{3}Z$/, 'Z');

function metaXml(project: Project, now: Date): string {
  const { meta } = project;
  const element = (name: string, value: string) => (value.trim() ? `<${name}>${escapeXml(value)}</${name}>` : '');
  return XML_DECLARATION +
    '<office:document-meta xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" ' +
    'xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" xmlns:dc="http://purl.org/dc/elements/1.1/" ' +
    `office:version="${ODF_VERSION}"><office:meta>` +
    '<meta:generator>Scriptor</meta:generator>' +
    element('dc:title', meta.title.trim() ? meta.title : translate('Tesi')) +
    element('meta:initial-creator', meta.author) +
    element('dc:creator', meta.author) +
    element('dc:language', documentLanguage(project)) +
    element('dc:date', isoSeconds(now)) +
    '</office:meta></office:document-meta>';
}

function manifestXml(pictures: readonly PackagePicture[]): string {
  const entry = (path: string, mime: string, version = '') =>
    `<manifest:file-entry manifest:full-path="${escapeXml(path)}"${version} manifest:media-type="${escapeXml(mime)}"/>`;
  return XML_DECLARATION +
    `<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="${ODF_VERSION}">` +
    entry('/', ODT_MIME, ` manifest:version="${ODF_VERSION}"`) +
    ['content.xml', 'styles.xml', 'meta.xml'].map((path) => entry(path, 'text/xml')).join('') +
    pictures.map((picture) => entry(picture.path, picture.mime)).join('') +
    '</manifest:manifest>';
}

export interface OdtOptions {
  now?: Date;
  /** Turns a picture source into the file the package carries (the page's reader by default). */
  readPicture?: PictureReader;
}

/** The thesis (already in its output language) as an ODF 1.3 text document. */
export async function exportOdt(project: Project, options: OdtOptions = {}): Promise<Uint8Array> {
  const context = renderContext(project, 'web');
  const pictures = await readPictures(pictureSources(context), options.readPicture ?? readPackagePicture);
  const body = odtBody(context, pictures);
  const content = XML_DECLARATION +
    `<office:document-content ${NAMESPACES} office:version="${ODF_VERSION}">${CONTENT_STYLES}` +
    `<office:body><office:text>${body.xml}</office:text></office:body></office:document-content>`;
  return zipPackage(ODT_MIME, [
    ['META-INF/manifest.xml', manifestXml(body.pictures)],
    ['content.xml', content],
    ['styles.xml', stylesXml(project)],
    ['meta.xml', metaXml(project, options.now ?? new Date())],
    ...body.pictures.map((picture) => [picture.path, picture.bytes] as const),
  ]);
}
