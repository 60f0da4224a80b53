// The dialog that puts a PDF into the open thesis, as locked pages or as editable text.
import { useEffect, useState } from 'react';
import { Loader2 } from 'lucide-react';
import { Modal } from '../../ui/Modal';
import { useAppStore } from '../../document/store';
import { attachedPageNotice } from '../../document/attachedPage';
import { useTranslate } from '../../i18n';
import { openPdf, renderPage, type PdfDocument } from './pdf';
import { pdfToContent } from './pdfContent';
import { importPdfIntoThesis, pageRange, pdfTitle, type PdfImportMode, type PdfPlacement } from './pdfImport';
import { clearPdfImport, usePdfImport } from './pdfImportRequest';
import type { PageImage } from '../../document/project';
import './pdfImport.css';

/** A PDF "has text" when its first pages give more than a few words. */
const TEXT_PROBE_PAGES = 3;
const TEXT_PROBE_CHARS = 40;

interface OpenedPdf {
  pdf: PdfDocument;
  thumbnail: PageImage;
  hasText: boolean;
}

async function inspect(bytes: Uint8Array): Promise<OpenedPdf> {
  const pdf = await openPdf(bytes);
  const [thumbnail, probe] = await Promise.all([
    renderPage(pdf, 1),
    pdfToContent(pdf, 1, Math.min(TEXT_PROBE_PAGES, pdf.numPages)),
  ]);
  return { pdf, thumbnail, hasText: probe.chars > TEXT_PROBE_CHARS };
}

export function PdfImportDialog() {
  const t = useTranslate();
  const file = usePdfImport((state) => state.file);
  const language = useAppStore((state) => state.project?.meta.languages.primary ?? 'it');
  const [opened, setOpened] = useState<OpenedPdf | null>(null);
  const [warning, setWarning] = useState('');
  const [mode, setMode] = useState<PdfImportMode>('locked');
  const [allPages, setAllPages] = useState(true);
  const [from, setFrom] = useState(1);
  const [to, setTo] = useState(1);
  const [placement, setPlacement] = useState<PdfPlacement>('cursor');
  const [progress, setProgress] = useState<string | null>(null);

  useEffect(() => {
    if (!file) return;
    let cancelled = false;
    let pdf: PdfDocument | null = null;
    inspect(file.bytes).then(
      (result) => {
        pdf = result.pdf;
        if (cancelled) return void result.pdf.destroy();
        setOpened(result);
        setTo(result.pdf.numPages);
      },
      (error: unknown) => !cancelled && setWarning(error instanceof Error ? error.message : String(error)),
    );
    return () => {
      cancelled = true;
      void pdf?.destroy();
    };
  }, [file]);

  const close = () => {
    clearPdfImport();
    useAppStore.getState().closeDialog();
  };
  const working = progress !== null;
  const pages = opened?.pdf.numPages ?? 0;
  const title = file ? pdfTitle(file.name) : '';

  const runImport = async () => {
    if (!opened || !file) return;
    setWarning('');
    setProgress('');
    try {
      const range = pageRange(pages, allPages, from, to);
      await importPdfIntoThesis(opened.pdf, file, { mode, placement, ...range }, setProgress);
      close();
    } catch (error) {
      setWarning(error instanceof Error ? error.message : String(error));
      setProgress(null);
    }
  };

  const notice = attachedPageNotice(language, file?.name ?? '', 1, pages);

  return (
    <Modal
      title={t('Importa un PDF')}
      wide
      onClose={() => !working && close()}
      footer={
        <>
          <button type="button" className="button" onClick={close} disabled={working}>
            {t('Annulla')}
          </button>
          <button type="button" className="button primary" onClick={() => void runImport()} disabled={!opened || working}>
            {working && <Loader2 size={16} className="spin" aria-hidden />}
            {working && progress ? progress : t('Importa')}
          </button>
        </>
      }
    >
      <div className="pdf-import">
        <div className="pdf-import-preview">
          {opened ? <img src={opened.thumbnail.src} alt={file?.name ?? ''} /> : !warning && <Loader2 className="spin" aria-hidden />}
        </div>
        <div className="pdf-import-form">
          <p className="pdf-import-file">
            <strong>{file?.name}</strong>
            {opened && ` · ${t('{n} pagine', { n: pages })}`}
          </p>
          {warning && (
            <p className="notice warn" role="alert">
              {t(warning)}
            </p>
          )}
          <fieldset disabled={working}>
            <legend>{t('Come vuoi inserire il documento nella tesi?')}</legend>
            <label className="choice">
              <input type="radio" name="pdf-mode" checked={mode === 'locked'} onChange={() => setMode('locked')} />
              <span>
                <strong>{t('Allegato originale, non modificabile')}</strong>
                <span className="muted small">
                  {t(
                    'Le pagine entrano nel capitolo così come sono, una per pagina, e non si possono modificare. In fondo a ogni pagina compare la dicitura qui sotto.',
                  )}
                </span>
                <span className="pdf-import-notice">{notice}</span>
              </span>
            </label>
            <label className="choice">
              <input
                type="radio"
                name="pdf-mode"
                checked={mode === 'text'}
                disabled={!opened?.hasText}
                onChange={() => setMode('text')}
              />
              <span>
                <strong>{t('Testo integrato e modificabile')}</strong>
                <span className="muted small">
                  {opened && !opened.hasText
                    ? t('Questo PDF non contiene testo (è una scansione): si può solo allegare.')
                    : t(
                        'Il testo diventa parte della tesi, con paragrafi e titoli: lo puoi correggere, citare e tradurre. Impaginazione, immagini e tabelle dell’originale non vengono conservate.',
                      )}
                </span>
              </span>
            </label>
          </fieldset>
          <fieldset disabled={working}>
            <legend>{t('Pagine')}</legend>
            <label className="choice">
              <input type="radio" name="pdf-pages" checked={allPages} onChange={() => setAllPages(true)} />
              <span>{t('Tutte ({n})', { n: pages })}</span>
            </label>
            <label className="choice">
              <input type="radio" name="pdf-pages" checked={!allPages} onChange={() => setAllPages(false)} />
              <span>{t('Solo alcune')}</span>
            </label>
            {!allPages && (
              <div className="pdf-import-range">
                <span>{t('Dalla pagina alla pagina')}</span>
                <input type="number" min={1} max={pages} value={from} aria-label={t('Dalla pagina')} onChange={(e) => setFrom(e.target.valueAsNumber)} />
                <input type="number" min={1} max={pages} value={to} aria-label={t('Alla pagina')} onChange={(e) => setTo(e.target.valueAsNumber)} />
              </div>
            )}
          </fieldset>
          <fieldset disabled={working}>
            <legend>{t('Dove')}</legend>
            <label className="choice">
              <input type="radio" name="pdf-place" checked={placement === 'cursor'} onChange={() => setPlacement('cursor')} />
              <span>{t('Nel capitolo aperto, dove si trova il cursore')}</span>
            </label>
            <label className="choice">
              <input type="radio" name="pdf-place" checked={placement === 'chapter'} onChange={() => setPlacement('chapter')} />
              <span>{t('In un nuovo capitolo «{title}»', { title })}</span>
            </label>
          </fieldset>
        </div>
      </div>
    </Modal>
  );
}
