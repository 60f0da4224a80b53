// The line above the editor of a frozen thesis: since when it is read-only, and the way out.
import { Lock } from 'lucide-react';
import { useAppStore } from '../../document/store';
import { useTranslate } from '../../i18n';
import { formatDateTime } from '../../voice/stats/formats';
import './freeze.css';

export function FrozenBanner() {
  const t = useTranslate();
  const frozenAt = useAppStore((s) => s.project?.frozen?.at ?? null);
  const openDialog = useAppStore((s) => s.openDialog);
  if (frozenAt === null) return null;
  return (
    <div className="frozen-banner" role="status">
      <Lock size={16} aria-hidden />
      <span>{t('Tesi congelata per la tipografia il {date}: sola lettura.', { date: formatDateTime(frozenAt) })}</span>
      <button type="button" className="button small" onClick={() => openDialog('unfreeze')}>{t('Scongela…')}</button>
    </div>
  );
}
