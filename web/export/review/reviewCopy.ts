// The review copy of a chapter: the chapter alone, followed by a page that tells the supervisor
// how to approve it and carries its approval code, written as a Word file.
import type { Chapter, DocNode, Project } from '../../document/project';
import { translate } from '../../i18n';
import { exportDocx } from '../docx';
import { projectWithAppendices } from '../prepare';
import { chapterCaption } from './review';

const BASE36 = '0123456789abcdefghijklmnopqrstuvwxyz';

function paragraphId(): string {
  return `r${Array.from(crypto.getRandomValues(new Uint8Array(6)), (byte) => BASE36[byte % 36]).join('')}`;
}

function paragraph(text: string, bold = false): DocNode {
  const attrs = { id: paragraphId() };
  if (text === '') return { type: 'paragraph', attrs };
  return { type: 'paragraph', attrs, content: [bold ? { type: 'text', text, marks: [{ type: 'bold' }] } : { type: 'text', text }] };
}

function approvalChapter(project: Project, chapter: Chapter, code: string): Chapter {
  const lines = [
    paragraph(translate('Questo file è una bozza per la revisione del capitolo «{ch}» della tesi di {author}.', {
      ch: chapterCaption(project, chapter),
      author: project.meta.author || '—',
    })),
    paragraph(translate('Codice di approvazione: {code}', { code }), true),
    paragraph(''),
    paragraph(translate('Per approvare il capitolo: scrivi qui sotto il tuo nome e cognome e la data, salva e rispondi allo studente comunicando il codice di approvazione qui sopra. Lo studente inserirà il codice in Scriptor per bloccare il capitolo.')),
    paragraph(translate('Per chiedere modifiche: annota le correzioni in questo file (o nella risposta) e rimandalo allo studente senza comunicare il codice.')),
    paragraph(''),
    paragraph(`${translate('Relatore (nome e cognome)')}: ${'_'.repeat(32)}`),
    paragraph(`${translate('Data')}: ${'_'.repeat(18)}    ${translate('Firma')}: ${'_'.repeat(24)}`),
  ];
  return { id: 'review-approval', title: translate('Approvazione del relatore'), numbered: false, content: { type: 'doc', content: lines } };
}

/** The thesis reduced to what the review copy prints: the chapter, unapproved, and the approval page. */
export function reviewCopyProject(project: Project, chapter: Chapter, code: string): Project {
  const { approval: _approval, ...plain } = chapter;
  const primary = project.meta.languages.primary;
  const copy: Project = {
    ...project,
    meta: { ...project.meta, reviewRequired: false, includeToc: false, docLang: primary },
    frozen: null,
    transcripts: [],
    chapters: [plain, approvalChapter(project, chapter, code)],
  };
  return projectWithAppendices(copy, primary);
}

export function reviewDocx(project: Project, chapter: Chapter, code: string): Promise<Uint8Array> {
  return exportDocx(reviewCopyProject(project, chapter, code));
}
