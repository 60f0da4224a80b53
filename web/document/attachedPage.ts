// The notice printed under every attached PDF page, in a document language.
import type { Attachment } from './project';
import { docLabel } from './labels';

/** The notice under an attached page without its fingerprint, as the PDF import previews it. */
export function attachedPageNotice(lang: string, fileName: string, page: number, pages: number): string {
  const pageOf = docLabel(lang, 'pageOf').replace('{i}', String(page)).replace('{n}', String(pages));
  return `${docLabel(lang, 'attachedOriginal')} · «${fileName}» · ${pageOf}`;
}

/** The notice under an attached page, in the document language shown. */
export function attachedPageCaption(lang: string, attachment: Attachment | undefined, page: number): string {
  if (!attachment) return docLabel(lang, 'attachedOriginal');
  return `${attachedPageNotice(lang, attachment.name, page, attachment.pages)} · SHA-256 ${attachment.sha256.slice(0, 16)}`;
}
