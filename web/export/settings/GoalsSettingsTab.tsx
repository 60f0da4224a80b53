// The tab "Obiettivi": the word goal and the delivery date that the side bar counts down to.
import { Field } from '../../ui/Modal';
import { useTranslate } from '../../i18n';
import { useMetaFields } from '../../document/thesisSettings/useMetaFields';
import { RangeNumberInput } from './RangeNumberInput';

export function GoalsSettingsTab() {
  const t = useTranslate();
  const { meta, updateMeta, bind, frozen } = useMetaFields();
  return (
    <div className="thesis-settings-grid">
      <Field
        label={t('Obiettivo di parole')}
        hint={t('Una tesi triennale va di solito da 10.000 a 25.000 parole, una magistrale da 25.000 a 50.000: verifica il regolamento del tuo corso.')}
      >
        <RangeNumberInput value={meta.wordGoal} min={0} step={1000} readOnly={frozen} onChange={(wordGoal) => updateMeta({ wordGoal })} />
      </Field>
      <Field label={t('Data di consegna')} hint={t('Il conto alla rovescia compare in fondo alla barra laterale.')}>
        <input type="date" {...bind('deadline')} />
      </Field>
    </div>
  );
}
