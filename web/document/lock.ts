// The password prompt: one open request at a time, answered by the lock dialogs.
import { create } from 'zustand';
import { envelopeHint, type UnlockMode } from './envelope';

export type ProtectionKind = 'enable' | 'change' | 'recovery' | 'remove';

export interface UnlockAnswer {
  value: string;
  mode: UnlockMode;
}

export type LockRequest =
  | { kind: 'unlock'; text: string; hint?: string; error?: string; busy: boolean; resolve: (answer: UnlockAnswer | null) => void }
  | { kind: 'confirm'; reason: string; resolve: (confirmed: boolean) => void }
  | { kind: ProtectionKind };

export const useLock = create<{ request: LockRequest | null }>(() => ({ request: null }));

/** A newer request replaces the open one, which is answered as cancelled. */
function replaceRequest(next: LockRequest | null): void {
  const previous = useLock.getState().request;
  useLock.setState({ request: next });
  if (previous?.kind === 'unlock' && !previous.busy) previous.resolve(null);
  else if (previous?.kind === 'confirm') previous.resolve(false);
}

/**
 * Asks for the password or recovery code. After "Apri" the dialog stays up as busy while
 * the caller tries the secret; the caller asks again or calls `finishUnlock` when done.
 */
export function askUnlock(text: string, previousError?: string): Promise<UnlockAnswer | null> {
  return new Promise((resolve) => {
    replaceRequest({ kind: 'unlock', text, hint: envelopeHint(text), error: previousError, busy: false, resolve });
  });
}

/** Answers an open unlock prompt; it stays shown as busy until the caller is done. */
export function answerUnlock(answer: UnlockAnswer | null): void {
  const request = useLock.getState().request;
  if (request?.kind !== 'unlock' || request.busy) return;
  if (answer === null) useLock.setState({ request: null });
  else useLock.setState({ request: { ...request, busy: true } });
  request.resolve(answer);
}

/** Takes down an unlock dialog left busy by its caller; a prompt still waiting for the user stays. */
export function finishUnlock(): void {
  const request = useLock.getState().request;
  if (request?.kind === 'unlock' && request.busy) useLock.setState({ request: null });
}

export function askConfirmPassword(reason: string): Promise<boolean> {
  return new Promise((resolve) => replaceRequest({ kind: 'confirm', reason, resolve }));
}

export function answerConfirm(confirmed: boolean): void {
  const request = useLock.getState().request;
  if (request?.kind !== 'confirm') return;
  useLock.setState({ request: null });
  request.resolve(confirmed);
}

export function openProtection(kind: ProtectionKind): void {
  replaceRequest({ kind });
}

export function closeLock(): void {
  replaceRequest(null);
}
