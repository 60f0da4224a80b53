// Inserts a video: a YouTube address becomes an embedded video, any other a linked line.
import { useState } from 'react';
import { Field, Modal } from '../../ui/Modal';
import { useAppStore } from '../../document/store';
import { useTranslate } from '../../i18n';
import { getActiveEditor } from '../activeEditor';
import { linkedText } from '../editorInput';
import { isSafeWebUrl } from '../../document/safeUrl';
import { isYoutubeAddress } from '../../document/videoEmbed';

export function VideoDialog() {
  const t = useTranslate();
  const closeDialog = useAppStore((s) => s.closeDialog);
  const notify = useAppStore((s) => s.notify);
  const [address, setAddress] = useState('');
  const [title, setTitle] = useState('');
  const youtube = isYoutubeAddress(address);

  const insert = () => {
    const editor = getActiveEditor();
    const url = address.trim();
    if (!editor || !url) return;
    const done = youtube
      ? editor.chain().focus().setYoutubeVideo({ src: url }).run()
      : isSafeWebUrl(url) &&
        editor.chain().focus().insertContent({ type: 'paragraph', content: [linkedText(`▶ ${title.trim() || t('Video')}`, url)] }).run();
    if (done) closeDialog();
    else notify(t('Indirizzo del video non valido'), 'warn');
  };

  const footer = (
    <>
      <button type="button" className="button" onClick={closeDialog}>
        {t('Annulla')}
      </button>
      <button type="button" className="button primary" disabled={!address.trim()} onClick={insert}>
        {t('Inserisci')}
      </button>
    </>
  );
  return (
    <Modal title={t('Inserisci video')} onClose={closeDialog} footer={footer}>
      <Field label={t('Indirizzo del video')} hint={t('I video di YouTube vengono incorporati nella versione web; in Word e PDF diventano un link.')}>
        <input data-autofocus type="url" value={address} placeholder="https://www.youtube.com/watch?v=…" onChange={(e) => setAddress(e.target.value)} />
      </Field>
      {!youtube && (
        <Field label={t('Titolo del video')}>
          <input type="text" value={title} onChange={(e) => setTitle(e.target.value)} />
        </Field>
      )}
    </Modal>
  );
}
