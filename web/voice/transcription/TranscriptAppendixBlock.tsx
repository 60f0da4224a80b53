// A transcript as a full appendix of the thesis, with its recording online (Drive, a cloud
// folder or a pasted link) so that the printed appendix carries a QR code.
import { useState } from 'react';
import { X } from 'lucide-react';
import { qrSvg } from '../../export/html/qrCode';
import type { Transcript } from '../../document/project';
import { openExternal } from '../../document/fileAccess';
import { useAppSettings } from '../../document/settings';
import { useAppStore } from '../../document/store';
import { driveFileName, driveFolderName, uploadToDrive } from '../../research/google/drive';
import { googleSignIn, hasDriveScope } from '../../research/google/account';
import { translate, useTranslate } from '../../i18n';
import { isDesktopApp } from '../../shell/platform';
import { Field } from '../../ui/Modal';
import { MIME } from './audioFiles';
import { cloudAudioFolder, copyAudioToCloud, findOriginalAudio, isHttpsUrl, NO_CLOUD_FOLDER, revealInFolder } from './ui/cloud';

const LINK_EXAMPLE = 'https://drive.google.com/file/d/…/view';

const notify = (text: string, kind?: 'ok' | 'warn' | 'error') => useAppStore.getState().notify(text, kind);
const notifyError = (error: unknown) => notify(translate(error instanceof Error ? error.message : String(error)), 'error');
const current = (id: string) => useAppStore.getState().project?.transcripts.find((transcript) => transcript.id === id);

function DriveUpload({ transcript, frozen }: { transcript: Transcript; frozen: boolean }) {
  const t = useTranslate();
  const account = useAppSettings((state) => state.settings.googleAccount);
  const title = useAppStore((state) => state.project?.meta.title ?? '');
  const [name, setName] = useState(transcript.driveFileName || transcript.fileName);
  const [busy, setBusy] = useState(false);
  const upload = async () => {
    if (!isDesktopApp()) {
      notify(translate('Il caricamento su Google Drive funziona nell’app desktop.'), 'error');
      return;
    }
    setBusy(true);
    try {
      const path = await findOriginalAudio(transcript);
      const latest = current(transcript.id);
      if (!path || !latest) return;
      if (!hasDriveScope()) {
        notify(translate('Si apre il browser: accedi a Google e consenti a Scriptor di creare la cartella «Scriptor» nel tuo Drive.'));
        await googleSignIn();
      }
      const uploaded = await uploadToDrive({
        path,
        name: driveFileName(name, latest.fileName),
        thesisFolder: driveFolderName(title),
        replaceId: latest.driveFileId,
        mime: MIME(latest.fileName),
      });
      useAppStore.getState().updateTranscript(transcript.id, { driveFileId: uploaded.id, driveFileName: uploaded.name, publicUrl: uploaded.url });
      if (uploaded.shared) notify(translate('Audio caricato su Google Drive: il link e il QR sono pronti per l’appendice.'), 'ok');
      else notify(translate('Audio caricato, ma il tuo account non permette i link pubblici: chi apre il link deve avere accesso al file.'), 'warn');
    } catch (error) {
      notifyError(error);
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className="appendix-drive">
      <Field label={t('Nome del file su Drive')}>
        <input value={name} onChange={(event) => setName(event.target.value)} />
      </Field>
      <button type="button" className="button small" disabled={busy || frozen} onClick={() => void upload()}>
        {transcript.driveFileId ? t('Carica di nuovo') : t('Carica su Google Drive')}
      </button>
      {account && <span className="hint">{t('Account: {email}', { email: account })}</span>}
    </div>
  );
}

function OtherWays({ transcript, frozen }: { transcript: Transcript; frozen: boolean }) {
  const t = useTranslate();
  const [link, setLink] = useState(transcript.publicUrl ?? '');
  const trimmed = link.trim();
  const invalid = trimmed !== '' && !isHttpsUrl(trimmed);
  const copy = async () => {
    if (!cloudAudioFolder()) {
      notify(translate(NO_CLOUD_FOLDER), 'error');
      return;
    }
    try {
      const path = await findOriginalAudio(transcript);
      const latest = current(transcript.id);
      if (!path || !latest) return;
      const copied = await copyAudioToCloud({ ...latest, filePath: path });
      useAppStore.getState().updateTranscript(transcript.id, { cloudPath: copied });
      notify(translate('Audio copiato nella cartella del cloud.'));
      await revealInFolder(copied);
    } catch (error) {
      notifyError(error);
    }
  };
  const saveLink = (value: string) => {
    useAppStore.getState().updateTranscript(transcript.id, { publicUrl: value || undefined });
    notify(translate(value ? 'Link salvato: il QR comparirà nell’appendice.' : 'Link tolto.'));
  };
  return (
    <details className="appendix-other">
      <summary>{t('Altri modi: cartella del cloud o link incollato')}</summary>
      <p className="hint">{t('1. Copia l’audio nella cartella del cloud (Drive, Dropbox, OneDrive, iCloud). 2. Dal cloud crea un link di condivisione «chiunque abbia il link». 3. Incollalo qui: Scriptor crea il QR.')}</p>
      {isDesktopApp() && (
        <div className="button-row">
          <button type="button" className="button small" onClick={() => void copy()}>{transcript.cloudPath ? t('Copia di nuovo') : t('Copia nel cloud')}</button>
          {transcript.cloudPath && (
            <button type="button" className="link-button" onClick={() => void revealInFolder(transcript.cloudPath!).catch(notifyError)}>{t('Mostra il file')}</button>
          )}
        </div>
      )}
      <div className="button-row">
        <input value={link} placeholder={LINK_EXAMPLE} aria-invalid={invalid} onChange={(event) => setLink(event.target.value)} />
        <button type="button" className="button small" disabled={frozen || invalid} onClick={() => saveLink(trimmed)}>{t('Salva il link')}</button>
        {transcript.publicUrl && (
          <button type="button" className="icon-button" disabled={frozen} aria-label={t('Togli il link')} title={t('Togli il link')} onClick={() => {
            setLink('');
            saveLink('');
          }}>
            <X size={14} aria-hidden />
          </button>
        )}
      </div>
      {invalid && <p className="warning">{t('Serve un indirizzo che inizia con https://')}</p>}
    </details>
  );
}

export function TranscriptAppendixBlock({ transcript }: { transcript: Transcript }) {
  const t = useTranslate();
  const frozen = useAppStore((state) => !!state.project?.frozen);
  const title = useAppStore((state) => state.project?.meta.title ?? '');
  return (
    <section className="transcript-appendix">
      <label className="checkbox">
        <input
          type="checkbox"
          checked={transcript.appendix}
          disabled={frozen}
          onChange={(event) => useAppStore.getState().updateTranscript(transcript.id, { appendix: event.target.checked })}
        />
        {t('Aggiungi alla tesi come appendice integrale')}
      </label>
      <p className="hint">{t('Si sceglie anche dalla Tipografia. Se l’audio è online, l’appendice riporta il link; nella versione da stampare (PDF e stampa) anche il codice QR per ascoltarlo.')}</p>
      <h4>{t('Audio online (facoltativo)')}</h4>
      <p className="hint">{t('Scriptor carica l’audio nel tuo Google Drive, nella cartella «Scriptor» › «{thesis}», e crea il link pubblico.', { thesis: driveFolderName(title) })}</p>
      <DriveUpload key={transcript.id} transcript={transcript} frozen={frozen} />
      <OtherWays key={`${transcript.id}-other`} transcript={transcript} frozen={frozen} />
      {transcript.publicUrl && (
        <div className="appendix-link">
          <button type="button" className="link-button" onClick={() => void openExternal(transcript.publicUrl!)}>{transcript.publicUrl}</button>
          <span className="appendix-qr" dangerouslySetInnerHTML={{ __html: qrSvg(transcript.publicUrl) }} />
        </div>
      )}
    </section>
  );
}
