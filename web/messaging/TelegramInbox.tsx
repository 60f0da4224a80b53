// The "Ricevuti" tab: what waits in the user's Saved Messages, with one button per place in
// the thesis it can go to.
import { memo, useState } from 'react';
import { AudioLines, FileText, Image, Inbox, Link, Loader2, MessageSquare, Paperclip, RefreshCw, Send, X } from 'lucide-react';
import { updateAppSettings, useAppSettings } from '../document/settings';
import { useAppStore } from '../document/store';
import { i18nMark, translate, uiLocale, useTranslate } from '../i18n';
import { formatFileSize } from './formatFileSize';
import type { TgMessage } from './telegramTypes';
import { ignoreAllTelegram, loadTelegramInbox, markTelegramHandled, TELEGRAM_TAG, telegramErrorMessage, useTelegram } from './ui/telegram';
import { IMPORT_ACTION_LABELS, importActions, importAllTelegram, importTelegramMessage, type ImportAction } from './ui/telegramImport';

export function TelegramNotConnected({ onConnect }: { onConnect: () => void }) {
  const t = useTranslate();
  const conn = useTelegram((state) => state.conn);
  const error = useTelegram((state) => state.error);
  if (conn === 'unknown') {
    return (
      <p className="hint messaging-waiting">
        <Loader2 size={14} className="spin" aria-hidden /> {t('Collegamento a Telegram…')}
      </p>
    );
  }
  return (
    <div className="messaging-empty">
      <Send size={28} aria-hidden />
      <p>{t('Collega il tuo account Telegram: tutto quello che ti mandi nei «Messaggi salvati» (appunti, link, foto, PDF, vocali) arriva qui e lo metti nella tesi con un clic.')}</p>
      {error && <p className="error" role="alert">{error}</p>}
      <button type="button" className="button primary" onClick={onConnect}>{t('Collega Telegram')}</button>
    </div>
  );
}

function MediaIcon({ message }: { message: TgMessage }) {
  switch (message.media?.kind) {
    case 'photo':
    case 'image':
      return <Image size={16} aria-hidden />;
    case 'pdf':
      return <FileText size={16} aria-hidden />;
    case 'audio':
      return <AudioLines size={16} aria-hidden />;
    case 'link':
      return <Link size={16} aria-hidden />;
    default:
      return <MessageSquare size={16} aria-hidden />;
  }
}

const UNNAMED: Partial<Record<string, string>> = { photo: i18nMark('Foto'), audio: i18nMark('Messaggio vocale') };
const UNNAMED_FILE = i18nMark('Allegato');

function mediaLine(message: TgMessage): string | null {
  const media = message.media;
  if (!media || media.kind === 'link' || media.kind === 'other') return null;
  const name = media.name || translate(UNNAMED[media.kind] ?? UNNAMED_FILE);
  const size = formatFileSize(media.size);
  const duration = media.duration === null ? '' : `${Math.round(media.duration)} s`;
  return [name, size, duration].filter(Boolean).join(' · ');
}

// One formatter for every item (making one is far dearer than using it), made again when the language changes.
let sentAtFormat: { locale: string; format: Intl.DateTimeFormat } | null = null;

function sentAt(seconds: number): string {
  const locale = uiLocale();
  if (sentAtFormat?.locale !== locale) {
    sentAtFormat = { locale, format: new Intl.DateTimeFormat(locale, { day: 'numeric', month: 'short', hour: '2-digit', minute: '2-digit' }) };
  }
  return sentAtFormat.format.format(seconds * 1000);
}

// Memoised: as the inbox empties during an import, the items still waiting are not drawn again.
export const TelegramInboxItem = memo(function TelegramInboxItem({ message }: { message: TgMessage }) {
  const t = useTranslate();
  const [running, setRunning] = useState<ImportAction | null>(null);
  const [error, setError] = useState('');
  const media = mediaLine(message);

  const run = async (action: ImportAction) => {
    setRunning(action);
    setError('');
    try {
      const imported = await importTelegramMessage(message, action);
      if (imported && action !== 'pdf' && action !== 'transcript') {
        useAppStore.getState().notify(translate('Importato: {where}.', { where: translate(IMPORT_ACTION_LABELS[action]) }));
      }
    } catch (failure) {
      setError(telegramErrorMessage(failure));
    } finally {
      setRunning(null);
    }
  };

  return (
    <li className="telegram-item">
      <div className="telegram-item-head">
        <MediaIcon message={message} />
        <span className="hint">
          {sentAt(message.date)}
          {message.forwarded && ` · ${t('inoltrato')}`}
        </span>
        <button type="button" className="icon-button" title={t('Ignora')} aria-label={t('Ignora')} onClick={() => void markTelegramHandled([message.id])}>
          <X size={14} aria-hidden />
        </button>
      </div>
      {media && <p className="telegram-item-media"><Paperclip size={12} aria-hidden /> {media}</p>}
      {message.media?.kind === 'link' && message.media.title && (
        <p className="telegram-item-media"><Link size={12} aria-hidden /> {message.media.title}</p>
      )}
      {message.text && <p className="telegram-item-text">{message.text}</p>}
      {error && <p className="error" role="alert">{error}</p>}
      <div className="button-row">
        {importActions(message).map((action, index) => (
          <button key={action} type="button" className={index === 0 ? 'button small primary' : 'button small'} disabled={running !== null} onClick={() => void run(action)}>
            {running === action && <Loader2 size={12} className="spin" aria-hidden />}
            {t(IMPORT_ACTION_LABELS[action])}
          </button>
        ))}
      </div>
    </li>
  );
});

function importAllSummary(ok: number, skipped: number): string {
  return skipped > 0
    ? translate('{n} messaggi importati; {k} da gestire uno per uno (PDF e altri file).', { n: ok, k: skipped })
    : translate('{n} messaggi importati.', { n: ok });
}

export function TelegramInbox() {
  const t = useTranslate();
  const inbox = useTelegram((state) => state.inbox);
  const loading = useTelegram((state) => state.loading);
  const error = useTelegram((state) => state.error);
  const onlyTag = useAppSettings((state) => state.settings.telegramOnlyTag);
  const [importing, setImporting] = useState(false);

  const importAll = async () => {
    setImporting(true);
    try {
      const { ok, skipped, warning } = await importAllTelegram();
      const summary = importAllSummary(ok, skipped);
      useAppStore.getState().notify(warning ? `${summary} ${warning}` : summary, warning ? 'warn' : 'ok');
    } finally {
      setImporting(false);
    }
  };

  const setOnlyTag = async (on: boolean) => {
    await updateAppSettings({ telegramOnlyTag: on });
    await loadTelegramInbox();
  };

  return (
    <div className="telegram-inbox">
      <p className="hint">{t('Dal telefono inoltra o scrivi nei «Messaggi salvati» di Telegram: testi e link vanno negli appunti o nelle risorse, le foto nelle immagini, i PDF si importano, i vocali si sbobinano.')}</p>
      <div className="button-row">
        <button type="button" className="button" disabled={loading} onClick={() => void loadTelegramInbox()}>
          {loading ? <Loader2 size={14} className="spin" aria-hidden /> : <RefreshCw size={14} aria-hidden />} {t('Aggiorna')}
        </button>
        <label className="checkbox">
          <input type="checkbox" checked={onlyTag} onChange={(event) => void setOnlyTag(event.target.checked)} />
          {t('Solo i messaggi con {tag}', { tag: TELEGRAM_TAG })}
        </label>
        {inbox.length > 0 && (
          <>
            <button type="button" className="button" onClick={() => void ignoreAllTelegram()}>{t('Ignora tutti')}</button>
            <button type="button" className="button primary" disabled={importing} onClick={() => void importAll()}>
              {importing && <Loader2 size={14} className="spin" aria-hidden />} {t('Importa tutti')}
            </button>
          </>
        )}
      </div>
      {error && <p className="error" role="alert">{error}</p>}
      {inbox.length === 0 && !loading && (
        <div className="messaging-empty">
          <Inbox size={28} aria-hidden />
          <p>{t('Nessun messaggio nuovo nei «Messaggi salvati».')}</p>
        </div>
      )}
      <ul className="telegram-items">
        {inbox.map((message) => <TelegramInboxItem key={message.id} message={message} />)}
      </ul>
    </div>
  );
}
