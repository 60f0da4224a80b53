// One gate for every address that enters the thesis (paste, dialogs, import, stored files):
// only the schemes a reader can safely follow survive; javascript:, file:, data:text and the
// like are refused wherever they come from.

/** Schemes a link in the text may use. */
const LINK_SCHEMES = new Set(['http', 'https', 'mailto', 'tel']);
/** Schemes a link may keep inside an e-book or office package, where a reader's device follows it. */
const PACKAGE_LINK_SCHEMES = new Set(['http', 'https', 'mailto']);
/** Schemes of web pages: link resources and videos. */
const WEB_SCHEMES = new Set(['http', 'https']);

/**
 * The scheme of an address in lower case, "" for a relative address. Browsers ignore
 * surrounding blanks and tabs or newlines inside the scheme ("java\tscript:"), so the check does too.
 */
export function urlScheme(url: string): string {
  const squeezed = url.replace(/[\u0000-\u0020\u007f-\u009f]/g, '');
  const match = /^([a-z][a-z0-9+.-]*):/i.exec(squeezed);
  return match ? match[1].toLowerCase() : '';
}

function hasScheme(url: string | null | undefined, schemes: Set<string>): boolean {
  if (typeof url !== 'string' || url.trim() === '') return false;
  return schemes.has(urlScheme(url));
}

/** Address of a link mark in the text: http, https, mailto, tel. */
export function isSafeLinkUrl(url: string | null | undefined): boolean {
  return hasScheme(url, LINK_SCHEMES);
}

/** Address a link keeps in an EPUB or ODT package: http, https, mailto. */
export function isPackageLinkUrl(url: string | null | undefined): boolean {
  return hasScheme(url, PACKAGE_LINK_SCHEMES);
}

/** Address of a web page (link resources, videos): http or https. */
export function isSafeWebUrl(url: string | null | undefined): boolean {
  return hasScheme(url, WEB_SCHEMES);
}

/** An image carried in the address itself (data:image/…): drawn without asking the network. */
export function isInlineImageSrc(src: string | null | undefined): src is string {
  return typeof src === 'string' && /^data:image\/[a-z0-9.+-]+[;,]/i.test(src.trim());
}

/** Source of an image: http, https or an inline data:image/… address. */
export function isSafeImageSrc(src: string | null | undefined): src is string {
  return hasScheme(src, WEB_SCHEMES) || isInlineImageSrc(src);
}

/** The value itself when it passes the check, else null (for attributes that default to null). */
export function safeOrNull(value: string | null | undefined, check: (v: string) => boolean): string | null {
  return typeof value === 'string' && check(value) ? value.trim() : null;
}
