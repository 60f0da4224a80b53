// The thesis settings: one tab per subject, every change stored as it is typed (no cancel).
import { Suspense } from 'react';
import { Modal } from '../../ui/Modal';
import { useTranslate } from '../../i18n';
import { useAppStore } from '../store';
import { availableSettingsTabs, settingsTabBody } from './tabs';
import '../../assets/settings.css';
import './thesisSettings.css';

export function ThesisSettingsDialog() {
  const t = useTranslate();
  const requested = useAppStore((state) => state.settingsTab);
  const { openDialog, closeDialog } = useAppStore.getState();
  const tabs = availableSettingsTabs();
  const current = tabs.find((tab) => tab.id === requested) ?? tabs[0];
  const Body = settingsTabBody(current.id)!;
  return (
    <Modal
      title={t('Impostazioni della tesi')}
      wide
      onClose={closeDialog}
      footer={
        <button type="button" className="button primary" onClick={closeDialog}>
          {t('Fatto')}
        </button>
      }
    >
      <div className="settings-tabs" role="tablist">
        {tabs.map((tab) => (
          <button
            key={tab.id}
            type="button"
            role="tab"
            aria-selected={tab.id === current.id}
            onClick={() => openDialog('settings', { tab: tab.id })}
          >
            {t(tab.label)}
          </button>
        ))}
      </div>
      <div role="tabpanel">
        <Suspense fallback={null}>
          <Body />
        </Suspense>
      </div>
    </Modal>
  );
}
