// The popover of a proofreading mark: what is wrong, the corrections, and what else can be done.
import { useEffect, useRef } from 'react';
import { updateAppSettings, useAppSettings } from '../../document/settings';
import { useAppStore } from '../../document/store';
import { getActiveEditor } from '../../editor/activeEditor';
import { i18nMark, useTranslate } from '../../i18n';
import type { IssueKind } from '../issue';
import { replaceIfUnchanged } from './ui/replaceRange';
import { ignoreIssue, useAssistant } from './ui/useAssistant';
import './proofing.css';

const KIND_LABELS: Record<IssueKind, string> = {
  spelling: i18nMark('Ortografia'),
  style: i18nMark('Stile'),
  grammar: i18nMark('Grammatica'),
};
const RIGHT_MARGIN = 340;

/** Closes a popover on a press outside it and outside the marks of its kind, and on Escape. */
export function useDismiss(open: boolean, markSelector: string, close: () => void) {
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return undefined;
    const onPress = (event: MouseEvent) => {
      const target = event.target as Element | null;
      if (ref.current?.contains(target) || target?.closest?.(markSelector)) return;
      close();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') close();
    };
    document.addEventListener('mousedown', onPress);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onPress);
      document.removeEventListener('keydown', onKey);
    };
  }, [open, markSelector, close]);
  return ref;
}

const closeProofPopover = () => useAssistant.setState({ popover: null });

export function openAssistantPanel(): void {
  const store = useAppStore.getState();
  if (store.panel !== 'assistant') store.setPanel('assistant');
}

export function ProofPopover() {
  const t = useTranslate();
  const popover = useAssistant((state) => state.popover);
  const personalWords = useAppSettings((state) => state.settings.personalWords);
  const ref = useDismiss(!!popover, '.proof', closeProofPopover);
  if (!popover) return null;
  const { issue, word, from, to } = popover;
  const editor = getActiveEditor();
  const editable = !!editor && editor.isEditable;
  const replace = (text: string) => {
    if (editor) replaceIfUnchanged(editor, from, to, word, text);
    closeProofPopover();
  };
  const addToDictionary = () => {
    if (!personalWords.some((known) => known.toLowerCase() === word.toLowerCase())) {
      void updateAppSettings({ personalWords: [...personalWords, word] });
    }
    closeProofPopover();
  };
  return (
    <div
      ref={ref}
      className="mark-popover proof-popover"
      // A press on the popover leaves the focus, and the cursor, in the editor.
      onMouseDown={(event) => event.preventDefault()}
      role="dialog"
      aria-label={t(KIND_LABELS[issue.kind])}
      style={{ left: Math.max(8, Math.min(popover.x, window.innerWidth - RIGHT_MARGIN)), top: popover.y }}
    >
      <div className="mark-popover-kind">{t(KIND_LABELS[issue.kind])}</div>
      <p className="mark-popover-message">{issue.message}</p>
      {issue.replacements.length > 0 && (
        <div className="mark-popover-choices">
          {issue.replacements.map((replacement, i) => (
            <button key={`${i}:${replacement}`} type="button" className="button small primary" disabled={!editable} onClick={() => replace(replacement)}>
              {replacement || t('(elimina)')}
            </button>
          ))}
        </div>
      )}
      <div className="mark-popover-actions">
        {issue.kind === 'spelling' && (
          <button type="button" className="button small" onClick={addToDictionary}>
            {t('Aggiungi al dizionario')}
          </button>
        )}
        <button type="button" className="button small" onClick={() => ignoreIssue(issue.ruleId, word)}>
          {t('Ignora')}
        </button>
        <button
          type="button"
          className="button small"
          onClick={() => {
            closeProofPopover();
            openAssistantPanel();
          }}
        >
          {t('Assistente')}
        </button>
      </div>
    </div>
  );
}
