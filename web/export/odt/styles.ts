// The fixed look of the OpenDocument text: named styles and the one page in styles.xml, and the
// automatic styles that content.xml's paragraphs and spans name.
import type { Project } from '../../document/project';
import { documentLanguage } from '../../document/labels';
import { isRtlLanguage } from '../../language/languages';
import { escapeXml } from '../xmlText';

export const ODF_VERSION = '1.3';

export const NAMESPACES = [
  'office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"',
  'style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"',
  'text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"',
  'table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"',
  'draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"',
  'fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"',
  'xlink="http://www.w3.org/1999/xlink"',
  'svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"',
].map((declaration) => `xmlns:${declaration}`).join(' ');

const paragraphStyle = (name: string, properties: string, text = '', extra = '') =>
  `<style:style style:name="${name}" style:family="paragraph" style:parent-style-name="Standard"${extra}>` +
  `<style:paragraph-properties ${properties}/>${text ? `<style:text-properties ${text}/>` : ''}</style:style>`;
const textStyle = (name: string, properties: string) =>
  `<style:style style:name="${name}" style:family="text"><style:text-properties ${properties}/></style:style>`;

function listStyle(name: string, kind: 'bullet' | 'number', format: string): string {
  const levels = [1, 2, 3, 4, 5].map((n) =>
    `<text:list-level-style-${kind} text:level="${n}" ${format}>` +
    `<style:list-level-properties text:space-before="${(n * 0.6).toFixed(1)}cm" text:min-label-width="0.6cm"/>` +
    `</text:list-level-style-${kind}>`);
  return `<text:list-style style:name="${name}">${levels.join('')}</text:list-style>`;
}

/** The automatic styles of content.xml. */
export const CONTENT_STYLES = '<office:automatic-styles>' + [
  textStyle('T_b', 'fo:font-weight="bold"'),
  textStyle('T_i', 'fo:font-style="italic"'),
  textStyle('T_u', 'style:text-underline-style="solid" style:text-underline-width="auto" style:text-underline-color="font-color"'),
  textStyle('T_s', 'style:text-line-through-style="solid"'),
  textStyle('T_sup', 'style:text-position="super 58%"'),
  paragraphStyle('P_center', 'fo:text-align="center"'),
  paragraphStyle('P_right', 'fo:text-align="end"'),
  paragraphStyle('P_justify', 'fo:text-align="justify"'),
  paragraphStyle('Caption', 'fo:text-align="center"', 'fo:font-size="10pt" fo:font-style="italic"'),
  paragraphStyle('ChapterKicker', 'fo:text-align="start"', 'fo:font-size="11pt" fo:letter-spacing="0.05cm" fo:text-transform="uppercase"'),
  paragraphStyle('HR', 'fo:border-bottom="0.5pt solid #888888" fo:padding="0cm"'),
  paragraphStyle('PageBreak', 'fo:break-before="page"'),
  listStyle('L_bullet', 'bullet', 'text:bullet-char="•"'),
  listStyle('L_number', 'number', 'style:num-format="1" style:num-suffix="."'),
].join('') + '</office:automatic-styles>';

/** "fo:language" and, for a tag with a region, "fo:country". */
function languageAttrs(lang: string): string {
  const [language, region] = lang.split('-');
  const country = region && /^[A-Za-z]{2}$/.test(region) ? ` fo:country="${escapeXml(region.toUpperCase())}"` : '';
  return `fo:language="${escapeXml(language.toLowerCase() || 'it')}"${country}`;
}

const named = (name: string, paragraph: string, text: string, next = '') =>
  `<style:style style:name="${name}" style:family="paragraph"${name === 'Standard' ? '' : ' style:parent-style-name="Standard"'}${next}>` +
  `<style:paragraph-properties ${paragraph}/>${text ? `<style:text-properties ${text}/>` : ''}</style:style>`;

function headingStyle(name: string, level: number, above: string, below: string, size: string): string {
  return named(name, `fo:margin-top="${above}" fo:margin-bottom="${below}" fo:keep-with-next="always" fo:text-align="start"`,
    `fo:font-size="${size}" fo:font-weight="bold"`, ` style:next-style-name="Standard" style:default-outline-level="${level}"`);
}

/** styles.xml: the thesis font and language, the named paragraph styles and the A4 page. */
export function stylesXml(project: Project): string {
  const lang = documentLanguage(project);
  const font = project.meta.font === 'inter' ? 'Liberation Sans' : 'Liberation Serif';
  const family = font === 'Liberation Sans' ? 'swiss' : 'roman';
  const writingMode = isRtlLanguage(lang) ? 'rl-tb' : 'lr-tb';
  return '<?xml version="1.0" encoding="UTF-8"?>' +
    `<office:document-styles ${NAMESPACES} office:version="${ODF_VERSION}">` +
    `<office:font-face-decls><style:font-face style:name="${font}" svg:font-family="'${font}'" style:font-family-generic="${family}" style:font-pitch="variable"/></office:font-face-decls>` +
    '<office:styles>' +
    '<style:default-style style:family="paragraph">' +
    '<style:paragraph-properties fo:text-align="justify" fo:line-height="150%" fo:orphans="2" fo:widows="2"/>' +
    `<style:text-properties style:font-name="${font}" fo:font-size="12pt" ${languageAttrs(lang)}/></style:default-style>` +
    named('Standard', 'fo:margin-bottom="0.2cm" fo:text-align="justify"', '') +
    named('Title', 'fo:text-align="center" fo:margin-top="0.4cm" fo:margin-bottom="0.4cm"', 'fo:font-size="24pt" fo:font-weight="bold"') +
    named('Subtitle', 'fo:text-align="center"', 'fo:font-size="16pt" fo:font-style="italic"') +
    headingStyle('Heading_1', 1, '0.6cm', '0.4cm', '20pt') +
    headingStyle('Heading_2', 2, '0.5cm', '0.3cm', '15pt') +
    headingStyle('Heading_3', 3, '0.4cm', '0.2cm', '13pt') +
    named('Quote', 'fo:margin-left="1cm" fo:margin-right="1cm"', 'fo:font-size="11pt"') +
    named('Biblio', 'fo:margin-left="1cm" fo:text-indent="-1cm" fo:text-align="start"', '') +
    named('Footnote', 'fo:margin-left="0.6cm" fo:text-indent="-0.6cm" fo:text-align="start"', 'fo:font-size="10pt"') +
    '</office:styles>' +
    '<office:automatic-styles><style:page-layout style:name="PageA4">' +
    '<style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm" fo:margin-top="2.5cm" fo:margin-bottom="2.5cm" ' +
    `fo:margin-left="3cm" fo:margin-right="2.5cm" style:writing-mode="${writingMode}"/>` +
    '</style:page-layout></office:automatic-styles>' +
    '<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="PageA4"/></office:master-styles>' +
    '</office:document-styles>';
}
