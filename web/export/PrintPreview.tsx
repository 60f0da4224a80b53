// The overlay that paginates the thesis over the whole window and prints what it shows.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { Loader2, Printer, X } from 'lucide-react';
import { getUiLanguage, useTranslate } from '../i18n';
import { printPage } from '../shell/bridge';
import { isModalOpen } from '../ui/Modal';
import { usePdfAActions, type PdfAOptions } from './PdfAActions';
import { paginate, PaginationCancelled } from './print/paginate';

export interface PrintPreviewProps {
  title: string;
  /** The document to lay out; null while it is still being built. */
  html: string | null;
  css: string;
  onClose: () => void;
  onRendered?: (host: HTMLElement) => void;
  onPrint?: () => void;
  extraToolbar?: ReactNode;
  /** Offers the PDF/A copy of the project in this language. */
  pdfa?: PdfAOptions;
}

/** While rendering, `pages` counts the pages laid out so far; they stand in the overlay already. */
type PreviewState = { kind: 'rendering'; pages: number } | { kind: 'ready'; pages: number } | { kind: 'error' };

/** While a preview is open the page prints only its pages, left to right whatever the interface language. */
function usePrintingPage(): void {
  useEffect(() => {
    const root = document.documentElement;
    const direction = root.getAttribute('dir');
    document.body.classList.add('is-printing');
    root.setAttribute('dir', 'ltr');
    return () => {
      document.body.classList.remove('is-printing');
      if (direction === null) root.removeAttribute('dir');
      else root.setAttribute('dir', direction);
    };
  }, []);
}

export function PrintPreview({ title, html, css, onClose, onRendered, onPrint, extraToolbar, pdfa }: PrintPreviewProps) {
  const t = useTranslate();
  const hostRef = useRef<HTMLDivElement>(null);
  const [state, setState] = useState<PreviewState>({ kind: 'rendering', pages: 0 });
  const onRenderedRef = useRef(onRendered);
  onRenderedRef.current = onRendered;
  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;
  usePrintingPage();

  useEffect(() => {
    if (html === null) return;
    const host = hostRef.current!;
    setState({ kind: 'rendering', pages: 0 });
    const run = paginate(html, css, host, { onPage: (pages) => setState({ kind: 'rendering', pages }) });
    run.done.then(
      (pages) => {
        setState({ kind: 'ready', pages });
        onRenderedRef.current?.(host);
      },
      (error: unknown) => {
        if (error instanceof PaginationCancelled) return;
        console.error('Pagination failed', error);
        setState({ kind: 'error' });
      },
    );
    return run.cancel;
  }, [html, css]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      // A panel open inside the preview takes Escape for itself.
      if (event.key !== 'Escape' || isModalOpen()) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      onCloseRef.current();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, []);

  const pdfaActions = usePdfAActions(pdfa, state.kind === 'ready');
  const print = () => {
    onPrint?.();
    printPage().catch((error: unknown) => console.error('Printing failed', error));
  };
  const status =
    state.kind === 'rendering' ? (
      <span className="print-status" role="status">
        <Loader2 size={16} className="spin" aria-hidden />{' '}
        {state.pages > 0 ? t('Impaginazione: pagina {n}…', { n: state.pages }) : t('Impaginazione in corso…')}
      </span>
    ) : state.kind === 'ready' ? (
      <span className="print-status" role="status">
        {t('{n} pagine · per il PDF scegli «Salva come PDF» nella finestra di stampa', { n: state.pages })}
      </span>
    ) : (
      <span className="print-status print-status-error" role="alert">{t('Impaginazione non riuscita')}</span>
    );
  return createPortal(
    <div className="print-overlay" role="dialog" aria-modal="true" aria-label={title}>
      <div className="print-toolbar" dir={getUiLanguage() === 'ar' ? 'rtl' : 'ltr'}>
        <strong className="print-title">{title}</strong>
        {status}
        <span className="print-toolbar-extra">{extraToolbar}</span>
        {pdfaActions.button}
        <button type="button" className={pdfa?.first ? 'button' : 'button primary'} disabled={state.kind !== 'ready'} onClick={print}>
          <Printer size={16} aria-hidden /> {t('Stampa / Salva PDF')}
        </button>
        <button type="button" className="icon-button" aria-label={t('Chiudi anteprima')} title={t('Chiudi anteprima')} onClick={onClose}>
          <X size={18} aria-hidden />
        </button>
      </div>
      <div className="print-stage">
        <div ref={hostRef} className="print-pages" />
      </div>
      {pdfaActions.panel}
    </div>,
    document.body,
  );
}
