// The application-wide notification, cleared after 3.2 s (errors after 6 s).
import { useEffect } from 'react';
import { AlertTriangle, CheckCircle2, XCircle } from 'lucide-react';
import { useAppStore } from '../document/store';

const SHOWN_MS = 3200;
const ERROR_SHOWN_MS = 6000;

const ICONS = { ok: CheckCircle2, warn: AlertTriangle, error: XCircle } as const;

export function Toast() {
  const toast = useAppStore((state) => state.toast);

  useEffect(() => {
    if (!toast) return;
    const timer = window.setTimeout(() => {
      // A newer message replaced this one: its own timer clears it.
      if (useAppStore.getState().toast === toast) useAppStore.setState({ toast: null });
    }, toast.kind === 'error' ? ERROR_SHOWN_MS : SHOWN_MS);
    return () => window.clearTimeout(timer);
  }, [toast]);

  if (!toast) return null;
  const Icon = ICONS[toast.kind];
  return (
    <div className={`toast toast-${toast.kind}`} role="status">
      <Icon size={18} aria-hidden />
      <span>{toast.text}</span>
    </div>
  );
}
