// Trial exports of the thesis: one format, in one thesis language or in all of them. Nothing in
// the thesis changes and nothing is recorded; the definitive copies come from the typography dialog.
import { lazy, Suspense, useState } from 'react';
import { Loader2 } from 'lucide-react';
import type { Project } from '../document/project';
import { useAppStore } from '../document/store';
import { DOWNLOADED } from '../document/fileAccess';
import { commitEditor } from '../editor/activeEditor';
import { Field, Modal } from '../ui/Modal';
import { i18nMark, translate, useTranslate } from '../i18n';
import { TranscriptAppendixPicker } from '../voice/transcription/TranscriptAppendixPicker';
import { EXPORT_FORMATS, exportWriter, type ExportFormat } from './formats';
import { thesisLanguages } from './exportNames';
import { figuresToCheck } from './figureLicenses';
import { writeExport } from './writeExport';
import { LanguageSelect } from './LanguageSelect';
import './exportDialog.css';

// The paginated preview loads its paginator only when a PDF card is chosen.
const PrintPreviewDialog = lazy(async () => ({ default: (await import('./PrintPreviewDialog')).PrintPreviewDialog }));

function startLanguage(project: Project, viewLang: string | null): string {
  return viewLang && project.meta.languages.secondary.includes(viewLang) ? viewLang : project.meta.languages.primary;
}

const QR_CHOICES = [
  ['footer', i18nMark('A piè di pagina, accanto al link')],
  ['appendix', i18nMark('In appendice, tutti insieme')],
  ['off', i18nMark('Nessun codice QR')],
] as const;

export function ExportDialog() {
  const t = useTranslate();
  const project = useAppStore((s) => s.project);
  const viewLang = useAppStore((s) => s.viewLang);
  const closeDialog = useAppStore((s) => s.closeDialog);
  const openDialog = useAppStore((s) => s.openDialog);
  const updateMeta = useAppStore((s) => s.updateMeta);
  const notify = useAppStore((s) => s.notify);
  const [lang, setLang] = useState(() => (project ? startLanguage(project, viewLang) : 'it'));
  const [busy, setBusy] = useState<string | null>(null);
  const [preview, setPreview] = useState<{ pdfaFirst: boolean } | null>(null);
  if (!project) return null;

  const formats = EXPORT_FORMATS.filter((format) => !!exportWriter(format.id));
  const toCheck = figuresToCheck(project);

  const choose = async (format: ExportFormat) => {
    commitEditor();
    const writer = exportWriter(format.id);
    if (writer?.kind === 'preview') {
      setPreview({ pdfaFirst: writer.pdfaFirst });
      return;
    }
    if (!writer) return;
    setBusy(format.id);
    try {
      const saved = await writeExport(useAppStore.getState().project ?? project, format.id, writer, lang);
      if (saved !== null) notify(saved === DOWNLOADED ? translate('File esportato nei download') : translate('Esportazione di prova completata'));
    } catch (error) {
      console.error('esportazione', error);
      notify(translate('Esportazione non riuscita: {msg}', { msg: error instanceof Error ? error.message : String(error) }), 'error');
    } finally {
      setBusy(null);
    }
  };

  if (preview) {
    const committed = useAppStore.getState().project ?? project;
    return (
      <Suspense fallback={null}>
        <PrintPreviewDialog
          project={committed}
          title={t('Esporta (prova) — anteprima')}
          onClose={() => setPreview(null)}
          lang={lang === 'all' ? undefined : lang}
          languages={lang === 'all' ? thesisLanguages(committed) : undefined}
          pdfaFirst={preview.pdfaFirst}
        />
      </Suspense>
    );
  }

  return (
    <Modal title={t('Esporta (prova)')} onClose={closeDialog} wide>
      <p className="field-hint">
        {t('Le esportazioni di prova servono per bozze, revisioni e controlli: non modificano la tesi e non entrano nelle statistiche.')}
      </p>
      {toCheck > 0 && (
        <div className="notice warn" role="status">
          {t('{n} figure hanno la licenza ancora da verificare. Controlla nel gestore immagini prima della consegna.', { n: toCheck })}
        </div>
      )}
      <div className="export-options">
        <LanguageSelect project={project} value={lang} onChange={setLang} allowAll />
        <Field label={t('Codici QR dei link (PDF e Word)')} hint={t('Chi legge la tesi stampata inquadra il codice con il telefono e apre il link o il video.')}>
          <select
            value={project.meta.qrCodes}
            disabled={!!project.frozen}
            onChange={(event) => updateMeta({ qrCodes: event.target.value as Project['meta']['qrCodes'] })}
          >
            {QR_CHOICES.map(([value, label]) => (
              <option key={value} value={value}>{t(label)}</option>
            ))}
          </select>
        </Field>
        <TranscriptAppendixPicker />
        <button type="button" className="export-card" onClick={() => openDialog('typography')}>
          <strong>{t('Tipografia (versione definitiva)')}</strong>
          <span>{t('Doppia conferma, salvataggio e congelamento della tesi. Registra la fine della tesi nelle statistiche.')}</span>
        </button>
      </div>
      <div className="export-cards">
        {formats.map((format) => (
          <button key={format.id} type="button" className="export-card" disabled={busy !== null} onClick={() => void choose(format)}>
            <strong>
              {busy === format.id && <Loader2 size={14} className="spin" aria-hidden />}
              {t(format.title)}
            </strong>
            <span>{t(format.description)}</span>
          </button>
        ))}
        <button type="button" className="export-card" disabled>
          <strong>{t('In arrivo')}</strong>
          <span>{t('LaTeX · RTF · FB2. Nel frattempo esporta in Word, ODT o EPUB.')}</span>
        </button>
      </div>
    </Modal>
  );
}
