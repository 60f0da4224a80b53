// The toolbar button that opens and closes the writing assistant, with the count of what it has to show.
import { Sparkles } from 'lucide-react';
import { useAppStore } from '../../document/store';
import { useTranslate } from '../../i18n';
import { shortcutLabel } from '../../shell/platform';
import { useAssistant } from '../proofing/ui/useAssistant';
import './assistant.css';

export function AssistantToggle() {
  const t = useTranslate();
  const open = useAppStore((state) => state.panel === 'assistant');
  const cards = useAssistant((state) => state.cards.length);
  const marks = useAssistant((state) => state.proofCount);
  const count = cards > 0 ? cards : marks;
  const title = `${t('Assistente di scrittura: correttore, sinonimi, contrari, modi di dire, suggerimenti')} (${shortcutLabel('⇧A')})`;
  return (
    <button
      type="button"
      className={`tool-button assistant-toggle${open ? ' is-active' : ''}`}
      title={title}
      aria-label={title}
      aria-pressed={open}
      onMouseDown={(event) => event.preventDefault()}
      onClick={() => useAppStore.getState().setPanel('assistant')}
    >
      <Sparkles size={16} aria-hidden />
      <span className="tool-label">{t('Assistente')}</span>
      {count > 0 && (
        <span className="assistant-badge" title={t('{n} segnalazioni del correttore', { n: count })}>
          {count}
        </span>
      )}
    </button>
  );
}
