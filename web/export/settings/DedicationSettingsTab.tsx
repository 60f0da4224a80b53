// The tab "Dedica e ringraziamenti": the dedication page, the acknowledgements and where they go,
// and whether exports carry the table of contents.
import { Field } from '../../ui/Modal';
import { useTranslate } from '../../i18n';
import { fontById } from '../../document/fonts';
import { useMetaFields } from '../../document/thesisSettings/useMetaFields';
import { CheckboxField } from './CheckboxField';
import './typesetting.css';

export function DedicationSettingsTab() {
  const t = useTranslate();
  const { meta, updateMeta, bind, frozen } = useMetaFields();
  const position = bind('acknowledgementsPosition');
  return (
    <div>
      <Field label={t('Dedica')} hint={t('Viene impaginata da sola, su una pagina dopo il frontespizio, allineata a destra.')}>
        <textarea
          rows={3}
          className="dedication-text"
          style={{ fontFamily: fontById(meta.font).css }}
          placeholder={t('A mia nonna, che mi ha insegnato a leggere.')}
          {...bind('dedication')}
        />
      </Field>
      <Field label={t('Ringraziamenti')}>
        <textarea rows={8} placeholder={t('Desidero ringraziare…')} {...bind('acknowledgements')} />
      </Field>
      <Field label={t('Posizione dei ringraziamenti')}>
        <select value={position.value} onChange={position.onChange} disabled={frozen}>
          <option value="start">{t('All’inizio, dopo la dedica')}</option>
          <option value="end">{t('Alla fine della tesi')}</option>
        </select>
      </Field>
      <CheckboxField checked={meta.includeToc} disabled={frozen} onChange={(includeToc) => updateMeta({ includeToc })}>
        {t('Includi l’indice nell’esportazione')}
      </CheckboxField>
    </div>
  );
}
