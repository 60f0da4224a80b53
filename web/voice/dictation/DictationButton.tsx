// The toolbar's dictation button: pressed and red while listening; a click starts or stops.
import { Mic } from 'lucide-react';
import { useTranslate } from '../../i18n';
import { shortcutLabel } from '../../shell/platform';
import { ToolButton } from '../../editor/ToolButton';
import { toggleDictation } from './ui/dictation';
import { useDictation } from './ui/dictationStore';

export function DictationButton() {
  const t = useTranslate();
  const active = useDictation((s) => s.active);
  const title = `${active ? t('Ferma la dettatura') : t('Dettatura: parla e il testo si scrive')} (${shortcutLabel('⇧D')})`;
  return (
    <ToolButton title={title} active={active} className={active ? 'is-recording' : undefined} onRun={toggleDictation}>
      <Mic size={16} aria-hidden />
    </ToolButton>
  );
}
