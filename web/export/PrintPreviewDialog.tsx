// The preview of a project in one of its languages: builds the HTML and the stylesheet, names
// the window after the file the system's save-as-PDF should propose, and measures the chapters.
import { useEffect, useState } from 'react';
import type { Project } from '../document/project';
import { useAppStore } from '../document/store';
import { useTranslate } from '../i18n';
import { LanguageSelect } from './LanguageSelect';
import { languageExportFileName, thesisLanguages } from './exportNames';
import { PrintPreview } from './PrintPreview';
import { measuredPagesFromPreview } from './print/measuredPages';
import { afterNextPaint } from './print/paginate';
import { printDocument, type PrintSelection } from './print/printDocument';

export interface PrintPreviewDialogProps {
  project: Project;
  onClose: () => void;
  title?: string;
  selection?: PrintSelection;
  lang?: string;
  languages?: readonly string[];
  /** Opened from the PDF/A card: the preview offers saving as PDF/A first. */
  pdfaFirst?: boolean;
  /** Called once the preview has saved a PDF/A copy. */
  onPdfA?: () => void;
}

/**
 * The HTML and stylesheet of the shown language, built after the overlay is on screen: on a
 * long thesis building them takes a while, and the student sees the preview open at once.
 */
function usePrintDocument(project: Project, lang: string, selection?: PrintSelection): { html: string; css: string } | null {
  const [built, setBuilt] = useState<{ of: readonly unknown[]; html: string; css: string } | null>(null);
  useEffect(() => {
    let current = true;
    void afterNextPaint().then(() => {
      if (current) setBuilt({ of: [project, lang, selection], ...printDocument(project, lang, selection) });
    });
    return () => {
      current = false;
    };
  }, [project, lang, selection]);
  // A document built for another language or selection is never shown, not even for a frame.
  const [ofProject, ofLang, ofSelection] = built?.of ?? [];
  return built && ofProject === project && ofLang === lang && ofSelection === selection ? built : null;
}

/** The window title while the preview is open, so that saving as PDF proposes the export name. */
function useDocumentTitle(title: string): void {
  useEffect(() => {
    const previous = document.title;
    document.title = title;
    return () => {
      document.title = previous;
    };
  }, [title]);
}

export function PrintPreviewDialog({ project, onClose, title, selection, lang, languages, pdfaFirst = false, onPdfA }: PrintPreviewDialogProps) {
  const t = useTranslate();
  const setMeasuredPages = useAppStore((state) => state.setMeasuredPages);
  const [shown, setShown] = useState(() => lang ?? languages?.[0] ?? project.meta.languages.primary);
  const built = usePrintDocument(project, shown, selection);
  useDocumentTitle(languageExportFileName(project, shown, 'pdf').replace(/\.pdf$/, ''));
  const measures = !selection && shown === project.meta.languages.primary;
  const choices = languages ?? thesisLanguages(project);
  return (
    <PrintPreview
      key={shown}
      title={title ?? t('Anteprima di stampa')}
      html={built?.html ?? null}
      css={built?.css ?? ''}
      onClose={onClose}
      onRendered={measures ? (host) => setMeasuredPages(measuredPagesFromPreview(host, project)) : undefined}
      extraToolbar={choices.length > 1 && <LanguageSelect project={project} value={shown} onChange={setShown} />}
      pdfa={selection ? undefined : { project, lang: shown, first: pdfaFirst, onSaved: onPdfA }}
    />
  );
}
