// What a PDF/A copy of the thesis says about itself, and what it is called.
import type { PaperSize, Project } from '../../document/project';
import { projectInLanguage } from '../../document/translations';
import { APP_VERSION } from '../../shell/version';
import { languageExportFileName } from '../exportNames';

/** Page sizes in points (1/72 inch), as the print-to-PDF command takes them. */
export const PAPER_POINTS: Record<PaperSize, { width: number; height: number }> = {
  A4: { width: 595.28, height: 841.89 },
  Letter: { width: 612, height: 792 },
  B5: { width: 498.9, height: 708.66 },
  A5: { width: 419.53, height: 595.28 },
};

export function paperPoints(paper: string): { width: number; height: number } {
  return PAPER_POINTS[paper as PaperSize] ?? PAPER_POINTS.A4;
}

export interface PdfAInfo {
  title: string;
  /** Empty when the thesis names no author: then the PDF names none either. */
  author: string;
  subject: string;
  lang: string;
  creator: string;
  keywords?: string[];
}

/** The metadata of the thesis in one language (titles and degree as translated). */
export function pdfaInfo(project: Project, lang: string): PdfAInfo {
  // Only the metadata is read: the appended appendices of the export preparation change no field.
  const { meta } = projectInLanguage(project, lang);
  return {
    title: meta.title.trim() || 'Tesi',
    author: meta.author.trim(),
    subject: [meta.thesisType, meta.degree, meta.university].map((part) => part.trim()).filter(Boolean).join(' · '),
    lang,
    creator: `Scriptor ${APP_VERSION}`,
  };
}

/** The PDF export name of the language, marked as the archival copy. */
export function pdfaFileName(project: Project, lang: string): string {
  return languageExportFileName(project, lang, 'pdf').replace(/\.pdf$/, ' (PDF-A).pdf');
}
