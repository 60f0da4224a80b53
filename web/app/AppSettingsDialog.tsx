// The application settings: the UI language and service keys, and the checker and
// assistant. Every field writes its setting at once; "Fatto" only closes.
import { useState } from 'react';
import { useAppStore } from '../document/store';
import { settingsTabBody } from '../document/thesisSettings/tabs';
import { useTranslate } from '../i18n';
import { Modal } from '../ui/Modal';
import { ServicesSettings } from './ServicesSettings';
import '../assets/settings.css';

type Tab = 'services' | 'writing';

export function AppSettingsDialog() {
  const t = useTranslate();
  const closeDialog = useAppStore((state) => state.closeDialog);
  const [tab, setTab] = useState<Tab>('services');
  // The checker and assistant tab is the one the thesis settings show too.
  const WritingSettings = settingsTabBody('scrittura');
  return (
    <Modal
      wide
      title={t('Impostazioni dell’app')}
      onClose={closeDialog}
      footer={
        <button type="button" className="button primary" onClick={closeDialog}>
          {t('Fatto')}
        </button>
      }
    >
      <div className="settings-tabs" role="tablist">
        <button type="button" role="tab" aria-selected={tab === 'services'} onClick={() => setTab('services')}>
          {t('Lingua e servizi')}
        </button>
        {WritingSettings && (
          <button type="button" role="tab" aria-selected={tab === 'writing'} onClick={() => setTab('writing')}>
            {t('Correttore e assistente')}
          </button>
        )}
      </div>
      {tab === 'writing' && WritingSettings ? <WritingSettings /> : <ServicesSettings />}
    </Modal>
  );
}
