// The supervisor review as values: chapter fingerprints, approval codes, the review state of a
// chapter, the names of review copies and the pre-filled mail. No store: the actions that
// record a step take these from here.
import { sha256 } from '../../document/digest';
import { COMPONENT_BYTES, cutToLimits } from '../../document/fileNames';
import { chapterNumbers } from '../../document/numbering';
import type { Chapter, Project } from '../../document/project';
import { canonicalJson } from '../../document/translations';
import { i18nMark, translate } from '../../i18n';

const CODE_SYMBOLS = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';
const utf8 = new TextEncoder();

/** The fingerprint an approval is bound to: title and content, whatever their key order. */
export async function chapterHash(chapter: Pick<Chapter, 'title' | 'content'>): Promise<string> {
  return sha256(utf8.encode(canonicalJson({ title: chapter.title, content: chapter.content })));
}

export const isApproved = (chapter: Chapter | null | undefined): boolean => chapter?.approval?.status === 'approved';
export const isSent = (chapter: Chapter | null | undefined): boolean => chapter?.approval?.status === 'sent';
/** An approved chapter is read-only in the editor and printed with the approved watermark. */
export const isLocked = isApproved;

/** Approved, but no longer what was approved. */
export async function isTampered(chapter: Chapter): Promise<boolean> {
  if (!isApproved(chapter) || !chapter.approval) return false;
  return (await chapterHash(chapter)) !== chapter.approval.hash;
}

/** Nine symbols from the platform's generator, in three groups: "K7M-2QX-9FD". */
export function approvalCode(): string {
  const symbols = Array.from(crypto.getRandomValues(new Uint8Array(9)), (byte) => CODE_SYMBOLS[byte % 32]);
  return [0, 3, 6].map((at) => symbols.slice(at, at + 3).join('')).join('-');
}

/**
 * Only the letters and digits count, in any case: a code read over the phone, typed without
 * dashes or in full-width forms by an input method, is the same code.
 */
export function sameApprovalCode(typed: string, stored: string): boolean {
  const plain = (code: string) => code.normalize('NFKC').replace(/[^A-Za-z0-9]/g, '').toUpperCase();
  return plain(typed) !== '' && plain(typed) === plain(stored);
}

export type ReviewStatus = 'approved' | 'modified' | 'sent' | 'none';

export function reviewStatus(chapter: Chapter, tampered: boolean): ReviewStatus {
  if (isApproved(chapter)) return tampered ? 'modified' : 'approved';
  return isSent(chapter) ? 'sent' : 'none';
}

export interface TypographyProblem {
  chapterId: string;
  title: string;
  reason: 'modified' | 'not-approved';
}

/** What keeps a thesis that requires review from the print shop, in chapter order. */
export async function typographyProblems(project: Project): Promise<TypographyProblem[]> {
  if (!project.meta.reviewRequired) return [];
  const problems: TypographyProblem[] = [];
  for (const chapter of project.chapters) {
    const reason = !isApproved(chapter) ? 'not-approved' : (await isTampered(chapter)) ? 'modified' : null;
    if (reason) problems.push({ chapterId: chapter.id, title: chapter.title, reason });
  }
  return problems;
}

export const LOG_KINDS = {
  enabled: i18nMark('Revisione attivata'),
  disabled: i18nMark('Revisione disattivata'),
  sent: i18nMark('Capitoli inviati al relatore'),
  approved: i18nMark('Capitolo approvato'),
  unfrozen: i18nMark('Capitolo scongelato'),
  'edited-unreviewed': i18nMark('Modifica con revisione disattivata'),
} as const;

export type LogKind = keyof typeof LOG_KINDS;

/** The label of a log entry's kind; a kind this version does not know is shown as written. */
export function logKindLabel(kind: string): string {
  return Object.hasOwn(LOG_KINDS, kind) ? translate(LOG_KINDS[kind as LogKind]) : kind;
}

const FORBIDDEN_RUN = /[\\/:*?"<>|]+/g;
const cleanPart = (text: string) => text.replace(FORBIDDEN_RUN, '-').replace(/\s+/g, ' ').trim();
const NAME_CHARS = 180;

/** "Rossi - Tesi X - Capitolo 03 Metodo.docx", within 180 characters and the bytes a file name may hold. */
export function reviewFileName(project: Project, chapter: Chapter, extension: string): string {
  const author = cleanPart(project.meta.author ?? '');
  const title = cleanPart(project.meta.title ?? '') || 'Tesi';
  const number = chapterNumbers(project.chapters).get(chapter.id) ?? 0;
  const chapterTitle = cleanPart(chapter.title);
  const chapterPart = number > 0 ? `Capitolo ${String(number).padStart(2, '0')} ${chapterTitle}`.trim() : chapterTitle;
  const base = [author ? `${author} - ${title}` : title, chapterPart].join(' - ');
  const suffix = `.${extension}`;
  const room = NAME_CHARS - [...suffix].length;
  return cutToLimits(base, room, COMPONENT_BYTES - utf8.encode(suffix).length).trimEnd() + suffix;
}

/** The log's PDF file name: the thesis title made safe for a file name. */
export function reviewLogFileName(project: Project): string {
  return `${(project.meta.title || 'Tesi').replace(FORBIDDEN_RUN, '-')} - registro revisione.pdf`;
}

/** How the review copy and the mail name a chapter: "Capitolo 3 — Metodo", or the title alone. */
export function chapterCaption(project: Project, chapter: Chapter): string {
  const number = chapterNumbers(project.chapters).get(chapter.id) ?? 0;
  return number > 0 ? `${translate('Capitolo')} ${number} — ${chapter.title}` : chapter.title;
}

export interface SentChapter {
  title: string;
  code: string;
}

/**
 * The mailto address of the review mail. The supervisor's address is percent-encoded (all but
 * its "@"), so "?", "&" or "#" typed into it cannot start a query and add headers or recipients.
 */
export function reviewMailUrl(project: Project, items: readonly SentChapter[], folder: string | null): string {
  const { meta } = project;
  const title = meta.title || 'Tesi';
  const lines = [
    translate('Gentile {name},', { name: meta.supervisor?.trim() || translate('Professore/Professoressa') }),
    '',
    translate('le invio per la revisione i seguenti capitoli della mia tesi «{title}»:', { title }),
    ...items.map((item) => `• ${item.title} — ${translate('codice di approvazione')}: ${item.code}`),
    '',
    folder
      ? translate('I file sono nella cartella condivisa: {folder}', { folder })
      : translate('I file sono allegati a questa e-mail (aggiungili prima di inviare).'),
    '',
    translate('Per approvare un capitolo, mi comunichi il relativo codice di approvazione. Per chiedere modifiche, mi rimandi il file con le correzioni.'),
    '',
    translate('Grazie,'),
    meta.author ?? '',
  ];
  const address = encodeURIComponent((meta.supervisorEmail ?? '').trim()).replace(/%40/g, '@');
  const subject = encodeURIComponent(translate('Revisione tesi: {title}', { title }));
  return `mailto:${address}?subject=${subject}&body=${encodeURIComponent(lines.join('\r\n'))}`;
}
