// Pieces shared by the two halves of the voice settings: a row of engine cards and the OpenAI key.
import { useAppSettings } from '../../document/settings';
import { useTranslate } from '../../i18n';
import { SettingInput } from '../../language/ServiceFields';
import { Field } from '../../ui/Modal';
import { openaiAudioKey } from '../transcription/keys';

export interface EngineCard {
  id: string;
  title: string;
  description: string;
  disabled?: boolean;
}

/** A row of cards of which one is the setting's value. */
export function EngineCards({ label, cards, chosen, onChoose }: { label: string; cards: EngineCard[]; chosen: string; onChoose: (id: string) => void }) {
  const t = useTranslate();
  return (
    <div className="voice-cards" role="radiogroup" aria-label={label}>
      {cards.map((card) => (
        <button key={card.id} type="button" role="radio" aria-checked={card.id === chosen} className="voice-card" disabled={card.disabled} onClick={() => onChoose(card.id)}>
          <strong>{t(card.title)}</strong>
          <span>{t(card.description)}</span>
        </button>
      ))}
    </div>
  );
}

/** The OpenAI key field, with the note that the assistant's key serves when it is left empty. */
export function OpenaiAudioKeyField() {
  const t = useTranslate();
  const own = useAppSettings((s) => s.settings.openaiAudioKey);
  const shared = useAppSettings(() => openaiAudioKey());
  return (
    <Field label={t('Chiave OpenAI')} hint={!own.trim() && shared ? t('Si usa la chiave OpenAI già inserita per l’assistente.') : undefined}>
      <SettingInput name="openaiAudioKey" kind="secret" placeholder="sk-…" />
    </Field>
  );
}
