// The notice of a newer version, with the downloads for this platform. Every text of
// the version document is shown as plain text.
import { openExternal } from '../document/fileAccess';
import { getUiLanguage, i18nMark, useTranslate } from '../i18n';
import { Modal } from '../ui/Modal';
import { closeUpdateDialog, skipVersion, useUpdateCheck } from './update';
import { detectPlatform, downloadChoices, downloadPageUrl, downloadUrl, versionNews, type DesktopPlatform } from './updateOffer';
import { APP_VERSION } from '../shell/version';
import '../assets/settings.css';

const INSTALL_HINTS: Record<DesktopPlatform, string> = {
  mac: i18nMark('Apri il file .dmg e trascina Scriptor nella cartella Applicazioni, sostituendo quello vecchio.'),
  windows: i18nMark('Avvia il file scaricato: installa la nuova versione sopra quella attuale.'),
  linux: i18nMark('Installa il pacchetto scaricato: sostituisce la versione attuale.'),
};

export function UpdateDialog() {
  const t = useTranslate();
  const { available, open } = useUpdateCheck();
  if (!available || !open) return null;
  const platform = detectPlatform(navigator.userAgent);
  const news = versionNews(available, getUiLanguage());

  const download = (url: string | null) => {
    if (url) void openExternal(url);
    closeUpdateDialog();
  };

  return (
    <Modal
      title={t('Nuova versione di Scriptor')}
      onClose={closeUpdateDialog}
      footer={
        <>
          <button type="button" className="button" onClick={() => skipVersion(available.version)}>
            {t('Salta questa versione')}
          </button>
          <button type="button" className="button" onClick={closeUpdateDialog}>
            {t('Più tardi')}
          </button>
        </>
      }
    >
      <p className="lead">{t('È disponibile Scriptor {new}: tu hai la {cur}.', { new: available.version, cur: APP_VERSION })}</p>
      {news.length > 0 && (
        <>
          <strong>{t('Novità')}</strong>
          <ul className="update-news">
            {news.map((item, i) => (
              <li key={i}>{item}</li>
            ))}
          </ul>
        </>
      )}
      <div className="button-row">
        {downloadChoices(platform).map((choice, i) => (
          <button
            key={choice.file}
            type="button"
            className="button primary"
            data-autofocus={i === 0 ? true : undefined}
            onClick={() => download(downloadUrl(available, choice.file))}
          >
            {t(choice.label)}
          </button>
        ))}
      </div>
      <p>
        <button type="button" className="link-button" onClick={() => void openExternal(downloadPageUrl(getUiLanguage()))}>
          {t('Pagina di download')}
        </button>
      </p>
      <p className="muted small">
        {t(INSTALL_HINTS[platform])} {t('Le tue tesi e le impostazioni restano dove sono.')}
      </p>
    </Modal>
  );
}
