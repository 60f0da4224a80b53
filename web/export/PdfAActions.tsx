// The preview's road to a PDF/A copy: straight from the shell when it can print into a PDF,
// else in two steps (save the preview as PDF, then pick that file here).
import { useState } from 'react';
import { FileArchive, Loader2 } from 'lucide-react';
import type { Project } from '../document/project';
import { useAppStore } from '../document/store';
import { translate, useTranslate } from '../i18n';
import { Modal } from '../ui/Modal';
import { convertSavedPdfToPdfA, printPdfA } from './pdfa/savePdfA';

export interface PdfAOptions {
  project: Project;
  lang: string;
  /** Opened to make a PDF/A: its button comes first and is the primary one. */
  first: boolean;
  onSaved?: () => void;
}

type PdfAState = 'idle' | 'busy' | 'fallback';

/** The button, the two-step panel and what the user is told; `ready` once the pages are laid out. */
export function usePdfAActions(options: PdfAOptions | undefined, ready: boolean) {
  const t = useTranslate();
  const notify = useAppStore((state) => state.notify);
  const [state, setState] = useState<PdfAState>('idle');
  if (!options) return { button: null, panel: null };

  const saved = () => {
    options.onSaved?.();
    notify(translate('PDF/A salvato: pronto per l’archiviazione e il deposito'));
  };
  const failed = (error: unknown) => {
    console.error('PDF/A', error);
    const msg = translate(error instanceof Error ? error.message : String(error));
    notify(translate('PDF/A non riuscito: {msg}', { msg }), 'error');
  };
  const direct = async () => {
    setState('busy');
    try {
      const outcome = await printPdfA(options.project, options.lang);
      if (outcome === 'saved') saved();
      setState(outcome === 'fallback' ? 'fallback' : 'idle');
    } catch (error) {
      failed(error);
      setState('fallback');
    }
  };
  const fromSavedPdf = async () => {
    setState('busy');
    try {
      if ((await convertSavedPdfToPdfA(options.project, options.lang)) === 'saved') saved();
    } catch (error) {
      failed(error);
    }
    setState('idle');
  };

  const button = (
    <button
      type="button"
      className={options.first ? 'button primary' : 'button'}
      title={t('PDF/A-2b: il formato d’archivio richiesto per il deposito della tesi')}
      disabled={!ready || state === 'busy'}
      onClick={() => void direct()}
    >
      {state === 'busy' ? <Loader2 size={16} className="spin" aria-hidden /> : <FileArchive size={16} aria-hidden />}{' '}
      {t('Salva PDF/A')}
    </button>
  );
  const panel = state === 'fallback' && (
    <Modal
      title={t('PDF/A in due passi')}
      onClose={() => setState('idle')}
      footer={
        <>
          <button type="button" className="button" onClick={() => setState('idle')}>{t('Chiudi')}</button>
          <button type="button" className="button primary" onClick={() => void fromSavedPdf()}>{t('Scegli il PDF salvato…')}</button>
        </>
      }
    >
      <ol className="pdfa-steps">
        <li>{t('Premi «Stampa / Salva PDF» e salva il file con «Salva come PDF».')}</li>
        <li>{t('Poi scegli qui quel file: Scriptor lo converte in PDF/A e ti chiede dove salvarlo.')}</li>
      </ol>
    </Modal>
  );
  return { button, panel };
}
