// The automatic-backup panel of the application settings (desktop only).
import { pickFolder } from '../document/fileAccess';
import { updateAppSettings, useAppSettings } from '../document/settings';
import { useTranslate } from '../i18n';
import { isDesktopApp } from '../shell/platform';

export function BackupSettings() {
  const t = useTranslate();
  const backupFolder = useAppSettings((state) => state.settings.backupFolder);
  const autoBackup = useAppSettings((state) => state.settings.autoBackup);
  if (!isDesktopApp()) return null;

  const chooseFolder = async () => {
    const folder = await pickFolder();
    if (folder) void updateAppSettings({ backupFolder: folder, autoBackup: true });
  };

  return (
    <section className="settings-section">
      <h3>{t('Backup automatico')}</h3>
      <p className="muted">
        {t(
          'A ogni salvataggio Scriptor copia la tesi in una cartella che scegli tu. Se scegli la cartella di un servizio cloud già installato (OneDrive, Dropbox, iCloud, Google Drive), il backup viene sincronizzato online. Viene creata una cartella «Titolo della tesi - Nome Cognome» con dentro «Backup» e «Revisione».',
        )}
      </p>
      <label className="checkbox">
        <input
          type="checkbox"
          checked={autoBackup}
          disabled={!backupFolder}
          onChange={(event) => void updateAppSettings({ autoBackup: event.target.checked })}
        />
        {t('Attiva il backup automatico a ogni salvataggio')}
      </label>
      <div className="button-row">
        <button type="button" className="button" onClick={() => void chooseFolder()}>
          {backupFolder ? t('Cambia cartella') : t('Scegli la cartella…')}
        </button>
        {backupFolder && (
          <span className="path" title={backupFolder}>
            {backupFolder}
          </span>
        )}
      </div>
      <p className="muted small">
        {t('La cronologia delle versioni la tiene il servizio cloud. Il collegamento diretto con login (OneDrive, Dropbox…) arriverà più avanti.')}
      </p>
    </section>
  );
}
