// The print shop's checklist: five checks over the whole thesis, in a fixed order. Failed checks
// are shown, never enforced.
import type { Project } from '../../document/project';
import { chapterStats, listCrossReferences, walkNodes, wordsPerPage } from '../../document/text';
import type { translate as Translate } from '../../i18n';
import { figuresToCheck } from '../figureLicenses';

export interface TypographyCheck {
  ok: boolean;
  text: string;
}

const MIN_CHAPTER_WORDS = 30;

function citationsWithoutSource(project: Project, sourceIds: ReadonlySet<string>): number {
  let count = 0;
  for (const chapter of project.chapters) {
    walkNodes(chapter.content, (node) => {
      if (node.type === 'cite' && !sourceIds.has(String(node.attrs?.sourceId ?? ''))) count++;
    });
  }
  return count;
}

function missingTitlePageData(project: Project, t: typeof Translate): string[] {
  const { meta } = project;
  const fields: [string, string][] = [
    [meta.title, t('titolo')],
    [meta.author, t('candidato/a')],
    [meta.university, t('università')],
    [meta.supervisor, t('relatore')],
  ];
  return fields.filter(([value]) => !value.trim()).map(([, name]) => name);
}

export function typographyChecks(
  project: Project,
  t: typeof Translate,
  targetIds: ReadonlySet<string>,
  sourceIds: ReadonlySet<string>,
): TypographyCheck[] {
  const figures = figuresToCheck(project);
  const brokenRefs = listCrossReferences(project.chapters).filter((ref) => !targetIds.has(ref.targetId)).length;
  const orphanCitations = citationsWithoutSource(project, sourceIds);
  const wpp = wordsPerPage(project.meta.fontSize, project.meta.lineHeight);
  const nearlyEmpty = project.chapters
    .filter((chapter) => chapterStats(chapter, wpp).words < MIN_CHAPTER_WORDS)
    .map((chapter) => chapter.title.trim() || t('Senza titolo'));
  const missing = missingTitlePageData(project, t);
  return [
    figures === 0
      ? { ok: true, text: t('Tutte le figure hanno una licenza valida') }
      : { ok: false, text: t('{n} figure con licenza da verificare', { n: figures }) },
    brokenRefs === 0
      ? { ok: true, text: t('Tutti i rimandi interni sono validi') }
      : { ok: false, text: t('{n} rimandi interni non validi', { n: brokenRefs }) },
    orphanCitations === 0
      ? { ok: true, text: t('Tutte le citazioni hanno la loro fonte') }
      : { ok: false, text: t('{n} citazioni di fonti eliminate', { n: orphanCitations }) },
    nearlyEmpty.length === 0
      ? { ok: true, text: t('Nessun capitolo vuoto') }
      : { ok: false, text: t('Capitoli quasi vuoti: {list}', { list: nearlyEmpty.join(', ') }) },
    missing.length === 0
      ? { ok: true, text: t('Frontespizio completo') }
      : { ok: false, text: t('Dati del frontespizio mancanti: {list}', { list: missing.join(', ') }) },
  ];
}
