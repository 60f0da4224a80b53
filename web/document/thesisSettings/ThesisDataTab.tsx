// The first settings tab: the data of the title page and the protection box.
import { Field } from '../../ui/Modal';
import { useTranslate } from '../../i18n';
import { ProtectionBox } from './ProtectionBox';
import { thesisTypeOptions } from './thesisTypes';
import { useMetaFields, type TextMetaKey } from './useMetaFields';

export function ThesisDataTab() {
  const t = useTranslate();
  const { meta, bind, frozen } = useMetaFields();
  const text = (label: string, key: TextMetaKey, placeholder?: string) => (
    <Field label={label}>
      <input type="text" {...bind(key)} placeholder={placeholder} />
    </Field>
  );
  const thesisType = bind('thesisType');
  return (
    <div>
      <div className="thesis-settings-grid">
        {text(t('Titolo della tesi'), 'title')}
        {text(t('Sottotitolo'), 'subtitle')}
        {text(t('Candidato/a'), 'author')}
        {text(t('Matricola'), 'studentId')}
        {text(t('Università'), 'university', t('Università degli Studi di…'))}
        {text(t('Dipartimento / Facoltà'), 'department')}
        {text(t('Corso di laurea'), 'degree')}
        <Field label={t('Tipo di tesi')}>
          <select value={thesisType.value} onChange={thesisType.onChange} disabled={frozen}>
            {thesisTypeOptions(meta.thesisType).map((option) => (
              <option key={option} value={option}>
                {option}
              </option>
            ))}
          </select>
        </Field>
        {text(t('Relatore/Relatrice'), 'supervisor', t('Prof. …'))}
        {text(t('Correlatore/Correlatrice'), 'coSupervisor')}
        {text(t('Anno accademico'), 'academicYear', '2025/26')}
      </div>
      <ProtectionBox />
    </div>
  );
}
