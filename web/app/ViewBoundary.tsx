// Keeps a drawing fault inside the part of the window it happened in. The frame around it (close
// dialog, autosave, shortcuts) stays, so the thesis can still be saved and the window closed.
import { Component, type ReactNode } from 'react';
import { useTranslate } from '../i18n';

interface Props {
  children: ReactNode;
  /** What is shown instead; `retry` draws the part again. */
  fallback: (error: Error, retry: () => void) => ReactNode;
  /** A new value draws the part again (another dialog, say). */
  resetKey?: unknown;
}

interface State {
  error: Error | null;
  resetKey: unknown;
}

export class ViewBoundary extends Component<Props, State> {
  state: State = { error: null, resetKey: this.props.resetKey };

  static getDerivedStateFromError(error: unknown): Partial<State> {
    return { error: error instanceof Error ? error : new Error(String(error)) };
  }

  static getDerivedStateFromProps(props: Props, state: State): Partial<State> | null {
    return props.resetKey === state.resetKey ? null : { error: null, resetKey: props.resetKey };
  }

  componentDidCatch(error: unknown): void {
    console.error('view', error);
  }

  render(): ReactNode {
    const { error } = this.state;
    return error ? this.props.fallback(error, () => this.setState({ error: null })) : this.props.children;
  }
}

export function ViewFault({ error, retry }: { error: Error; retry?: () => void }) {
  const t = useTranslate();
  return (
    <div className="notice warn view-fault" role="alert">
      <strong>{t('Questa parte della finestra non si è potuta mostrare.')}</strong>
      <p>{t('La tesi resta aperta e si può salvare. Dettagli: {msg}', { msg: error.message })}</p>
      {retry && (
        <button type="button" className="button" onClick={retry}>
          {t('Riprova')}
        </button>
      )}
    </div>
  );
}
