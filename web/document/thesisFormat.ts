// The ".scriptor" thesis file: one compact JSON object, "format" first.
import { i18nMark, translate } from '../i18n';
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

/** Attachments no page refers to any more are dropped, so deleted PDF pages do not grow the file. */
export function serializeProject(project: Project): string {
  const used = referencedAttachments(project);
  return JSON.stringify({
    format: 'scriptor',
    ...project,
    attachments: project.attachments.filter((attachment) => used.has(attachment.id)),
  });
}

/** The project as stored, not yet normalised; the version is not checked. */
export function parseProject(text: string): Project {
  const value: unknown = JSON.parse(text);
  if (
    typeof value !== 'object' ||
    value === null ||
    (value as { format?: unknown }).format !== 'scriptor' ||
    !Array.isArray((value as { chapters?: unknown }).chapters)
  ) {
    throw new Error(translate('Il file non è una tesi Scriptor valida.'));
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
