// The copies a thesis whose file is cut off can be reopened from: its automatic backup and the
// autosave copy, when they are surely its own, newest first.
import { i18nMark } from '../i18n';
import { getAutosavePath, readAutosave } from './autosave';
import { findBackup } from './backup';
import { isEncrypted } from './envelope';
import { readTextFile } from './fileAccess';
import type { Project } from './project';
import { parseProject } from './thesisFormat';

export interface RecoveryCopy {
  /** The question that offers it. */
  offer: string;
  text: string;
  /** When the copy was last changed, when it can be read without a password. */
  savedAt: number | null;
}

export const OFFER_AUTOSAVE = i18nMark('È disponibile la copia automatica di questa tesi ({when}). Aprirla?');
export const OFFER_BACKUP = i18nMark('È disponibile il backup di questa tesi ({when}). Aprirlo?');

/** The plain copy's project, or null for a sealed or unreadable one. */
function readable(text: string): Project | null {
  if (isEncrypted(text)) return null;
  try {
    return parseProject(text);
  } catch {
    return null;
  }
}

async function autosaveCopy(head: Partial<Project>, path: string | null): Promise<RecoveryCopy | null> {
  const text = await readAutosave();
  if (!text) return null;
  const project = readable(text);
  const own = project ? project.id === head.id : path !== null && getAutosavePath() === path;
  return own ? { offer: OFFER_AUTOSAVE, text, savedAt: project?.updatedAt ?? null } : null;
}

async function backupCopy(head: Partial<Project>): Promise<RecoveryCopy | null> {
  if (typeof head.id !== 'string' || typeof head.meta?.title !== 'string') return null;
  try {
    const path = await findBackup(head as Project);
    if (!path) return null;
    const text = await readTextFile(path);
    return { offer: OFFER_BACKUP, text, savedAt: readable(text)?.updatedAt ?? null };
  } catch {
    return null; // a backup folder that cannot be read offers nothing
  }
}

/** The thesis's copies, newest first (a sealed one, whose age is unknown, last). */
export async function recoveryCopies(head: Record<string, unknown>, path: string | null): Promise<RecoveryCopy[]> {
  const thesis = head as Partial<Project>;
  const copies = (await Promise.all([autosaveCopy(thesis, path), backupCopy(thesis)])).filter((copy) => copy !== null);
  return copies.sort((a, b) => (b.savedAt ?? -1) - (a.savedAt ?? -1));
}
