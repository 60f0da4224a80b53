// The dialog frame and the labelled form field that every dialog is built from.
import { useEffect, useId, useLayoutEffect, useRef, type ReactNode } from 'react';
import { X } from 'lucide-react';
import { useTranslate } from '../i18n';

// Modals mounted right now. They share one z-index, so the one latest in document order
// (a nested one, or a later sibling) is drawn on top, and Escape belongs to it alone.
const openModals = new Set<HTMLElement>();

function topmostModal(): HTMLElement | undefined {
  let top: HTMLElement | undefined;
  for (const modal of openModals) {
    if (!top || top.compareDocumentPosition(modal) & Node.DOCUMENT_POSITION_FOLLOWING) top = modal;
  }
  return top;
}

/** True while any modal is shown; frame shortcuts leave Escape to it. */
export function isModalOpen(): boolean {
  return openModals.size > 0;
}

const FOCUSABLE = 'input:not([type="hidden"]):not([disabled]), select:not([disabled]), textarea:not([disabled]), button:not([disabled]):not([data-modal-close])';

export interface ModalProps {
  title: ReactNode;
  onClose: () => void;
  children: ReactNode;
  footer?: ReactNode;
  wide?: boolean | 'xl';
}

export function Modal({ title, onClose, children, footer, wide }: ModalProps) {
  const t = useTranslate();
  const titleId = useId();
  const dialogRef = useRef<HTMLDivElement>(null);
  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;

  useLayoutEffect(() => {
    const modal = dialogRef.current!;
    openModals.add(modal);
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || topmostModal() !== modal) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      onCloseRef.current();
    };
    // Capture phase, so that the topmost modal sees Escape before any other listener.
    window.addEventListener('keydown', onKey, true);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      openModals.delete(modal);
    };
  }, []);

  useEffect(() => {
    const dialog = dialogRef.current;
    const target = dialog?.querySelector<HTMLElement>('[data-autofocus]') ?? dialog?.querySelector<HTMLElement>(FOCUSABLE);
    target?.focus();
  }, []);

  const size = wide === 'xl' ? ' modal-xl' : wide ? ' modal-wide' : '';
  return (
    <div
      className="modal-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div ref={dialogRef} className={`modal${size}`} role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <header className="modal-header">
          <h2 id={titleId}>{title}</h2>
          <button type="button" className="icon-button" data-modal-close aria-label={t('Chiudi')} title={t('Chiudi')} onClick={onClose}>
            <X size={18} aria-hidden />
          </button>
        </header>
        <div className="modal-body">{children}</div>
        {footer && <footer className="modal-footer">{footer}</footer>}
      </div>
    </div>
  );
}

export interface FieldProps {
  label: ReactNode;
  hint?: ReactNode;
  children: ReactNode;
}

export function Field({ label, hint, children }: FieldProps) {
  return (
    <label className="field">
      <span className="field-label">{label}</span>
      {children}
      {hint && <span className="field-hint">{hint}</span>}
    </label>
  );
}
