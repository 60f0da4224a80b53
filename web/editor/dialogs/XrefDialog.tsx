// Inserts a cross-reference to a chapter, section, figure or bookmark of the outline.
import { useMemo, useState } from 'react';
import { Bookmark, BookOpen, Heading2, Heading3, Image } from 'lucide-react';
import { Field, Modal } from '../../ui/Modal';
import { useAppStore } from '../../document/store';
import type { OutlineKind, OutlineTarget } from '../../document/text';
import { useTranslate } from '../../i18n';
import { getActiveEditor } from '../activeEditor';

type KindFilter = 'all' | OutlineKind;

/** The targets of a kind whose label and title contain the search text. */
export function filterTargets(list: readonly OutlineTarget[], kind: KindFilter, search: string): OutlineTarget[] {
  const needle = search.trim().toLowerCase();
  return list.filter(
    (target) => (kind === 'all' || target.kind === kind) && `${target.label} ${target.title}`.toLowerCase().includes(needle),
  );
}

function TargetIcon({ target }: { target: OutlineTarget }) {
  if (target.kind === 'chapter') return <BookOpen size={14} aria-hidden />;
  if (target.kind === 'figure') return <Image size={14} aria-hidden />;
  if (target.kind === 'anchor') return <Bookmark size={14} aria-hidden />;
  return target.level === 3 ? <Heading3 size={14} aria-hidden /> : <Heading2 size={14} aria-hidden />;
}

export function XrefDialog() {
  const t = useTranslate();
  const list = useAppStore((s) => s.outline.list);
  const closeDialog = useAppStore((s) => s.closeDialog);
  const [search, setSearch] = useState('');
  const [kind, setKind] = useState<KindFilter>('all');
  const shown = useMemo(() => filterTargets(list, kind, search), [list, kind, search]);

  const choose = (target: OutlineTarget) => {
    getActiveEditor()?.chain().focus().insertXref(target.id).run();
    closeDialog();
  };

  return (
    <Modal title={t('Inserisci un rimando interno')} onClose={closeDialog} wide>
      <p className="muted">
        {t('Il rimando mostra il numero aggiornato del capitolo, paragrafo o figura (es. «§ 3.2»), anche se in seguito sposti i capitoli. Per rimandare a un punto qualsiasi del testo, crea prima un segnalibro con il pulsante')}{' '}
        <Bookmark size={13} aria-hidden /> {t('della barra.')}
      </p>
      <div className="field-row">
        <Field label={t('Cerca per titolo o numero…')}>
          <input data-autofocus type="search" value={search} placeholder={t('Cerca per titolo o numero…')} onChange={(e) => setSearch(e.target.value)} />
        </Field>
        <Field label={t('Tipo')}>
          <select value={kind} onChange={(e) => setKind(e.target.value as KindFilter)}>
            <option value="all">{t('Tutto')}</option>
            <option value="chapter">{t('Capitoli')}</option>
            <option value="section">{t('Paragrafi')}</option>
            <option value="figure">{t('Figure')}</option>
            <option value="anchor">{t('Segnalibri')}</option>
          </select>
        </Field>
      </div>
      {shown.length === 0 ? (
        <p className="muted">{t('Nessun elemento trovato. Aggiungi paragrafi (stile «Paragrafo»), figure o segnalibri per poterli richiamare.')}</p>
      ) : (
        <ul className="xref-targets">
          {shown.map((target) => (
            <li key={target.id}>
              <button type="button" className="xref-target" style={{ paddingInlineStart: `${(target.level - 1) * 16 + 8}px` }} onClick={() => choose(target)}>
                <TargetIcon target={target} />
                <span className="xref-target-label">{target.label}</span>
                <span className="xref-target-title" dir="auto">{target.title || t('Senza titolo')}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </Modal>
  );
}
