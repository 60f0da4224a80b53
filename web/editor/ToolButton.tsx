// A button of the formatting toolbar and of what features add to it: pressing it leaves the
// focus and the selection in the editor.
import type { ReactNode } from 'react';

export interface ToolButtonProps {
  title: string;
  label?: string;
  active?: boolean;
  disabled?: boolean;
  /** Classes beside "tool-button". */
  className?: string;
  /** For a button that opens a menu: whether the menu is open. */
  expanded?: boolean;
  onRun: () => void;
  children: ReactNode;
}

export function ToolButton({ title, label, active, disabled, className, expanded, onRun, children }: ToolButtonProps) {
  return (
    <button
      type="button"
      className={`tool-button${active ? ' is-active' : ''}${className ? ` ${className}` : ''}`}
      title={title}
      aria-label={title}
      aria-pressed={active}
      aria-haspopup={expanded === undefined ? undefined : 'menu'}
      aria-expanded={expanded}
      disabled={disabled}
      onMouseDown={(event) => event.preventDefault()}
      onClick={onRun}
    >
      {children}
      {label && <span className="tool-label">{label}</span>}
    </button>
  );
}
