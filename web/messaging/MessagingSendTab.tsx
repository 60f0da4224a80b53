// The "Invia" tab: a message, optionally with the thesis as DOCX or a file the user picks,
// sent to a Telegram chat as the user or handed to WhatsApp.
import { useEffect, useState } from 'react';
import { Loader2 } from 'lucide-react';
import { baseName, exportFileName } from '../document/fileNames';
import { useAppSettings } from '../document/settings';
import { useAppStore } from '../document/store';
import { commitEditor } from '../editor/activeEditor';
import { translate, useTranslate } from '../i18n';
import { dialogOpen } from '../shell/bridge';
import { Field } from '../ui/Modal';
import { mergeRecipients, peerKey, type TgPeer } from './telegramTypes';
import { loadTelegramChats, sendTelegramBytes, sendTelegramFile, sendTelegramText, telegramErrorMessage, useTelegram } from './ui/telegram';
import { NO_THESIS } from './ui/telegramImport';
import { shareToWhatsApp, type WhatsAppFile } from './whatsapp';

type Attachment = 'none' | 'docx' | 'file';

/** How a chat is named in the recipient list. */
export function recipientLabel(peer: TgPeer): string {
  const name = peer.kind === 'self' ? translate('Messaggi salvati (a me stesso)') : peer.name || translate('(senza nome)');
  return peer.kind === 'group' ? `${name} · ${translate('gruppo')}` : name;
}

/** The open thesis as a Word file, with what the editor still holds. */
async function thesisDocx(): Promise<{ name: string; bytes: Uint8Array }> {
  commitEditor();
  const project = useAppStore.getState().project;
  if (!project) throw new Error(translate(NO_THESIS));
  const { exportDocx } = await import('../export/docx');
  return { name: exportFileName(project, 'docx'), bytes: await exportDocx(project) };
}

async function chooseFile(): Promise<string | null> {
  const chosen = await dialogOpen({ multiple: false });
  return (Array.isArray(chosen) ? chosen[0] : chosen) ?? null;
}

export function MessagingSendTab({ onConnect }: { onConnect: () => void }) {
  const t = useTranslate();
  const conn = useTelegram((state) => state.conn);
  const recent = useAppSettings((state) => state.settings.telegramRecent);
  const [chats, setChats] = useState<TgPeer[]>([]);
  const [recipient, setRecipient] = useState('');
  const [text, setText] = useState('');
  const [attachment, setAttachment] = useState<Attachment>('none');
  const [filePath, setFilePath] = useState<string | null>(null);
  const [busy, setBusy] = useState<'' | 'tg' | 'wa'>('');
  const [error, setError] = useState('');

  useEffect(() => {
    if (conn !== 'ready') return;
    let current = true;
    loadTelegramChats()
      .then((list) => current && setChats(list))
      .catch((failure) => current && setError(telegramErrorMessage(failure)));
    return () => {
      current = false;
    };
  }, [conn]);

  const recipients = mergeRecipients(recent, chats);
  const peer = recipients.find((candidate) => peerKey(candidate) === recipient) ?? null;
  const somethingToSend = text.trim() !== '' || attachment !== 'none';

  const pickFile = async () => {
    const path = await chooseFile();
    if (!path) return false;
    setFilePath(path);
    return true;
  };
  const chooseAttachment = async (choice: Attachment) => {
    if (choice === 'file' && !filePath && !(await pickFile())) return;
    setAttachment(choice);
  };

  const sendToTelegram = async (to: TgPeer) => {
    setBusy('tg');
    setError('');
    try {
      if (attachment === 'docx') {
        const docx = await thesisDocx();
        await sendTelegramBytes(to, text, docx.name, docx.bytes);
      } else if (attachment === 'file' && filePath) {
        await sendTelegramFile(to, text, filePath);
      } else {
        await sendTelegramText(to, text);
      }
      useAppStore.getState().notify(translate('Inviato su Telegram a {name}.', { name: recipientLabel(to) }));
      setText('');
    } catch (failure) {
      setError(telegramErrorMessage(failure));
    } finally {
      setBusy('');
    }
  };

  const openWhatsApp = async () => {
    setBusy('wa');
    setError('');
    try {
      let file: WhatsAppFile | null = null;
      if (attachment === 'docx') file = await thesisDocx();
      else if (attachment === 'file' && filePath) file = { path: filePath };
      if ((await shareToWhatsApp(text, file)) === 'file') {
        useAppStore.getState().notify(translate('WhatsApp è aperto e il file è evidenziato nella cartella: trascinalo nella chat.'), 'warn');
      }
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : String(failure));
    } finally {
      setBusy('');
    }
  };

  return (
    <div className="messaging-send">
      <Field label={t('Messaggio')}>
        <textarea rows={4} value={text} placeholder={t('Scrivi il messaggio…')} onChange={(event) => setText(event.target.value)} />
      </Field>
      <fieldset className="messaging-attachment">
        <legend>{t('Allegato')}</legend>
        {([['none', t('Nessuno')], ['docx', t('La tesi in Word (.docx)')], ['file', t('Un file dal computer')]] as const).map(([value, label]) => (
          <label key={value} className="choice">
            <input type="radio" name="messaging-attachment" checked={attachment === value} onChange={() => void chooseAttachment(value)} />
            {label}
          </label>
        ))}
        {attachment === 'file' && (
          <button type="button" className="link-button" onClick={() => void pickFile()}>
            {filePath ? baseName(filePath) : t('Scegli…')}
          </button>
        )}
      </fieldset>

      <section>
        <h3>Telegram</h3>
        {conn === 'ready' ? (
          <>
            <Field label={t('A chi')}>
              <select value={recipient} onChange={(event) => setRecipient(event.target.value)}>
                <option value="">{t('Scegli una chat…')}</option>
                {recipients.map((candidate) => (
                  <option key={peerKey(candidate)} value={peerKey(candidate)}>{recipientLabel(candidate)}</option>
                ))}
              </select>
            </Field>
            <button type="button" className="button primary" disabled={!peer || !somethingToSend || busy !== ''} onClick={() => peer && void sendToTelegram(peer)}>
              {busy === 'tg' && <Loader2 size={14} className="spin" aria-hidden />} {t('Invia a mio nome')}
            </button>
            <p className="hint">{t('Il messaggio parte dal tuo account, come se lo scrivessi dall’app Telegram.')}</p>
          </>
        ) : (
          <>
            <p className="hint">{t('Per inviare a tuo nome collega prima l’account Telegram.')}</p>
            <button type="button" className="button" onClick={onConnect}>{t('Collega Telegram')}</button>
          </>
        )}
      </section>

      <section>
        <h3>WhatsApp</h3>
        <button type="button" className="button primary" disabled={!somethingToSend || busy !== ''} onClick={() => void openWhatsApp()}>
          {busy === 'wa' && <Loader2 size={14} className="spin" aria-hidden />} {t('Apri in WhatsApp')}
        </button>
        <p className="hint">{t('WhatsApp non permette alle app di inviare da sole: si apre con il testo già scritto, scegli tu la chat e premi Invia. Un allegato va trascinato nella chat.')}</p>
      </section>

      {error && <p className="error" role="alert">{error}</p>}
    </div>
  );
}
