// Shows the dialog of the open password-prompt request, with or without an open thesis.
import { useLock } from '../../document/lock';
import { ConfirmPasswordDialog } from './ConfirmPasswordDialog';
import { ProtectionDialog } from './ProtectionDialog';
import { UnlockDialog } from './UnlockDialog';

export function LockDialogs() {
  const request = useLock((state) => state.request);
  if (!request) return null;
  if (request.kind === 'unlock') return <UnlockDialog request={request} />;
  if (request.kind === 'confirm') return <ConfirmPasswordDialog key={request.reason} request={request} />;
  return <ProtectionDialog key={request.kind} kind={request.kind} />;
}
