// The dialog "Telegram e WhatsApp": the Telegram inbox, sending, and the Telegram account.
import { useEffect, useState } from 'react';
import { useAppStore } from '../document/store';
import { useTranslate } from '../i18n';
import { Modal } from '../ui/Modal';
import { MessagingSendTab } from './MessagingSendTab';
import { TelegramAccountTab } from './TelegramAccountTab';
import { TelegramInbox, TelegramNotConnected } from './TelegramInbox';
import { loadTelegramInbox, refreshTelegramStatus, useTelegram } from './ui/telegram';
import './messaging.css';

type Tab = 'inbox' | 'send' | 'account';

export function MessagingDialog() {
  const t = useTranslate();
  const closeDialog = useAppStore((state) => state.closeDialog);
  const conn = useTelegram((state) => state.conn);
  const waiting = useTelegram((state) => state.inbox.length);
  const [tab, setTab] = useState<Tab>('inbox');

  useEffect(() => {
    void refreshTelegramStatus().then((status) => {
      if (status === 'ready') void loadTelegramInbox();
    });
  }, []);

  const toAccount = () => setTab('account');
  const tabs: Array<[Tab, string]> = [
    ['inbox', waiting > 0 ? `${t('Ricevuti')} (${waiting})` : t('Ricevuti')],
    ['send', t('Invia')],
    ['account', t('Account Telegram')],
  ];
  return (
    <Modal wide title={t('Telegram e WhatsApp')} onClose={closeDialog}>
      <div className="settings-tabs" role="tablist">
        {tabs.map(([id, label]) => (
          <button key={id} type="button" role="tab" aria-selected={tab === id} onClick={() => setTab(id)}>{label}</button>
        ))}
      </div>
      {tab === 'inbox' && (conn === 'ready' ? <TelegramInbox /> : <TelegramNotConnected onConnect={toAccount} />)}
      {tab === 'send' && <MessagingSendTab onConnect={toAccount} />}
      {tab === 'account' && <TelegramAccountTab />}
      <p className="hint messaging-footer">{t('La sessione di Telegram resta solo su questo computer e non entra mai nel file della tesi. Scriptor legge solo i «Messaggi salvati» e invia solo quando premi Invia.')}</p>
    </Modal>
  );
}
