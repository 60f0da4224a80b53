// The product's name, version and web site, at the end of the application settings.
import { openExternal } from '../document/fileAccess';
import { getUiLanguage, useTranslate } from '../i18n';
import { APP_VERSION, PRODUCT_SITE } from '../shell/version';

export function AboutBox() {
  const t = useTranslate();
  const language = getUiLanguage();
  const site = PRODUCT_SITE + (language === 'it' ? '' : `${language}/`);
  return (
    <section className="about-box">
      <img src="/favicon.svg" alt="" width={30} height={30} />
      <div>
        <strong>Scriptor {APP_VERSION}</strong>
        <div>
          <button type="button" className="link-button" onClick={() => void openExternal(site)}>
            {t('Sito di Scriptor')}
          </button>
        </div>
      </div>
    </section>
  );
}
