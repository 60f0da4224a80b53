// The tab "Intestazioni": the three header and three footer templates, placeholder buttons that
// add to the field used last, and an odd page filled in as it will print.
import { useRef } from 'react';
import { Field } from '../../ui/Modal';
import { useTranslate } from '../../i18n';
import { fontById } from '../../document/fonts';
import { useAppStore } from '../../document/store';
import { useLayoutFields, useMetaFields } from '../../document/thesisSettings/useMetaFields';
import { HEADER_FOOTER_TOKENS, fillHeaderFooter } from '../headerFooter';
import { paperColors } from '../paper';
import { CheckboxField } from './CheckboxField';
import './typesetting.css';

const HEADER_KEYS = ['headerLeft', 'headerCenter', 'headerRight'] as const;
const FOOTER_KEYS = ['footerLeft', 'footerCenter', 'footerRight'] as const;
type TemplateKey = (typeof HEADER_KEYS)[number] | (typeof FOOTER_KEYS)[number];

export function HeadersSettingsTab() {
  const t = useTranslate();
  const { meta } = useMetaFields();
  const { layout, updateLayout, bind, frozen } = useLayoutFields();
  const project = useAppStore((state) => state.project);
  const lastFocused = useRef<TemplateKey>('headerLeft');
  const colors = paperColors(layout);

  const insertToken = (token: string) => {
    const key = lastFocused.current;
    const text = layout[key];
    updateLayout({ [key]: text.trim() === '' ? token : `${text.replace(/\s+$/, '')} ${token}` });
  };
  const slots = (title: string, keys: readonly TemplateKey[]) => (
    <fieldset className="template-row">
      <legend>{title}</legend>
      {keys.map((key, i) => (
        <Field key={key} label={[t('Sinistra'), t('Centro'), t('Destra')][i]}>
          <input type="text" {...bind(key)} placeholder={t('vuoto')} onFocus={() => (lastFocused.current = key)} />
        </Field>
      ))}
    </fieldset>
  );
  const context = { chapter: `2. ${t('Stato dell’arte')}`, page: '14', pages: '96' };
  const filled = (keys: readonly TemplateKey[]) =>
    keys.map((key) => <span key={key}>{project ? fillHeaderFooter(layout[key], project, context) : ''}</span>);

  return (
    <div>
      <p className="field-hint">{t('Scegli cosa mostrare in alto e in basso in ogni pagina. Fai clic su un campo e poi su un segnaposto per inserirlo.')}</p>
      <div className="button-row">
        {HEADER_FOOTER_TOKENS.map(({ token, label }) => (
          <button
            key={token}
            type="button"
            className="button small"
            title={token}
            disabled={frozen}
            onMouseDown={(event) => event.preventDefault()}
            onClick={() => insertToken(token)}
          >
            {t(label)}
          </button>
        ))}
      </div>
      {slots(t('Intestazione'), HEADER_KEYS)}
      {slots(t('Piè di pagina'), FOOTER_KEYS)}
      <CheckboxField checked={layout.hideOnChapterStart} disabled={frozen} onChange={(hideOnChapterStart) => updateLayout({ hideOnChapterStart })}>
        {t('Nascondi l’intestazione sulla prima pagina di ogni capitolo')}
      </CheckboxField>
      <CheckboxField checked={layout.mirrored} disabled={frozen} onChange={(mirrored) => updateLayout({ mirrored })}>
        {t('Pagine affiancate (stampa fronte-retro): sinistra e destra si scambiano sulle pagine pari')}
      </CheckboxField>
      <figure className="page-preview">
        <div className="page-preview-sheet" style={{ background: colors.bg, color: colors.text, fontFamily: fontById(meta.font).css }}>
          <div className="page-preview-band">{filled(HEADER_KEYS)}</div>
          {Array.from({ length: 9 }, (_, i) => (
            <span key={i} className="paper-preview-line" style={{ background: colors.text, width: i === 8 ? '60%' : undefined }} />
          ))}
          <div className="page-preview-band">{filled(FOOTER_KEYS)}</div>
        </div>
        <figcaption className="field-hint">{t('Anteprima di una pagina dispari')}</figcaption>
      </figure>
    </div>
  );
}
