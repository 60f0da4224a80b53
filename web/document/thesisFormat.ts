// The ".scriptor" thesis file: one compact JSON object, "format" first.
import { i18nMark, translate } from '../i18n';
import { PiecedText } from '../shell/piecedText';
import { IncompleteThesisFile, isCutOffThesis } from './cutOffFile';
import { sealWithState, type CryptoState } from './envelope';
import type { Project } from './project';
import { walkNodes } from './text';

export const THESIS_FILE_FILTER = { name: i18nMark('Tesi Scriptor'), extensions: ['scriptor'] };

/** Ids of the attachments that some pdfPage node of some chapter still shows. */
function referencedAttachments(project: Project): Set<string> {
  const used = new Set<string>();
  for (const chapter of project.chapters) {
    walkNodes(chapter.content, (node) => {
      if (node.type === 'pdfPage' && typeof node.attrs?.attachmentId === 'string') used.add(node.attrs.attachmentId);
    });
  }
  return used;
}

// The JSON of each chapter, image and attachment, kept by identity: the store replaces a record
// it changes and never edits one in place, so an unchanged record is written from here, and a
// thesis of many megabytes of images costs little more to save than its text.
const recordJson = new WeakMap<object, string>();
const CACHED_LISTS = new Set(['chapters', 'images', 'attachments']);

function cachedJson(record: object): string {
  let text = recordJson.get(record);
  if (text === undefined) {
    text = JSON.stringify(record);
    recordJson.set(record, text);
  }
  return text;
}

/**
 * The pieces of the same text as JSON.stringify of the record with "format" first, the form of
 * each record of the cached lists a piece of its own. Attachments no page refers to any more are
 * dropped, so deleted PDF pages do not grow the file.
 */
function projectPieces(project: Project): string[] {
  const used = referencedAttachments(project);
  const record: Record<string, unknown> = {
    format: 'scriptor',
    ...project,
    attachments: project.attachments.filter((attachment) => used.has(attachment.id)),
  };
  const pieces: string[] = [];
  for (const [key, value] of Object.entries(record)) {
    const name = `${pieces.length === 0 ? '{' : ','}${JSON.stringify(key)}:`;
    if (CACHED_LISTS.has(key) && Array.isArray(value)) {
      pieces.push(`${name}[`);
      value.forEach((item: unknown, i) => {
        if (i > 0) pieces.push(',');
        pieces.push(typeof item === 'object' && item !== null ? cachedJson(item) : (JSON.stringify(item) ?? 'null'));
      });
      pieces.push(']');
    } else {
      const text = JSON.stringify(value);
      if (text !== undefined) pieces.push(name + text);
    }
  }
  pieces.push(pieces.length === 0 ? '{}' : '}');
  return pieces;
}

export function serializeProject(project: Project): string {
  return projectPieces(project).join('');
}

/** What opening any file that holds no thesis tells the student, whatever the file holds. */
export const notAThesis = () => new Error(translate('Il file non è una tesi Scriptor valida.'));

/** The project as stored, not yet normalised; the version is not checked. */
export function parseProject(text: string): Project {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch (error) {
    if (isCutOffThesis(text)) throw new IncompleteThesisFile(text);
    throw error;
  }
  if (
    typeof value !== 'object' ||
    value === null ||
    (value as { format?: unknown }).format !== 'scriptor' ||
    !Array.isArray((value as { chapters?: unknown }).chapters)
  ) {
    throw notAThesis();
  }
  const project = { ...(value as Record<string, unknown>) };
  delete project.format;
  return project as unknown as Project;
}

/** The file text of the thesis: plain, or sealed in the envelope when it is protected. */
export function thesisText(project: Project, crypto: CryptoState | null): Promise<string> {
  const text = serializeProject(project);
  return crypto ? sealWithState(text, crypto) : Promise.resolve(text);
}

/** The same text in pieces, so a write after a small change sends little more than the change. */
export async function thesisPieces(project: Project, crypto: CryptoState | null): Promise<PiecedText> {
  return new PiecedText(crypto ? [await thesisText(project, crypto)] : projectPieces(project));
}
