// Chooses what to print (the whole thesis, the open chapter or some chapters, in one language)
// and opens the preview. Printing changes nothing in the thesis and records nothing.
import { useMemo, useState } from 'react';
import { Modal } from '../ui/Modal';
import { useAppStore } from '../document/store';
import { shownLanguage } from '../document/translations';
import { buildOutline } from '../document/text';
import { useTranslate } from '../i18n';
import { commitEditor } from '../editor/activeEditor';
import { LanguageSelect } from './LanguageSelect';
import { PrintPreviewDialog } from './PrintPreviewDialog';
import type { PrintSelection } from './print/printDocument';

type Scope = 'all' | 'current' | 'some';

export function PrintDialog() {
  const t = useTranslate();
  const project = useAppStore((state) => state.project);
  const currentChapterId = useAppStore((state) => state.currentChapterId);
  const viewLang = useAppStore((state) => state.viewLang);
  const closeDialog = useAppStore((state) => state.closeDialog);
  const [lang, setLang] = useState(() => shownLanguage(project, viewLang) ?? project?.meta.languages.primary ?? '');
  const [scope, setScope] = useState<Scope>('all');
  const [checked, setChecked] = useState<ReadonlySet<string>>(() => new Set(currentChapterId ? [currentChapterId] : []));
  const [front, setFront] = useState(true);
  const [back, setBack] = useState(true);
  const [preview, setPreview] = useState<{ project: NonNullable<typeof project>; selection?: PrintSelection } | null>(null);
  const numbers = useMemo(() => (project ? buildOutline(project.chapters).chapterNumber : {}), [project]);
  if (!project) return null;

  if (preview) {
    return (
      <PrintPreviewDialog project={preview.project} title={t('Stampa')} lang={lang} selection={preview.selection} onClose={() => setPreview(null)} />
    );
  }

  const chosen = scope === 'current' ? new Set(currentChapterId ? [currentChapterId] : []) : checked;
  const open = () => {
    commitEditor();
    const committed = useAppStore.getState().project ?? project;
    setPreview({ project: committed, selection: scope === 'all' ? undefined : { chapters: chosen, front, back } });
  };
  const toggle = (id: string) =>
    setChecked((before) => {
      const next = new Set(before);
      if (!next.delete(id)) next.add(id);
      return next;
    });
  const footer = (
    <>
      <button type="button" className="button" onClick={closeDialog}>
        {t('Annulla')}
      </button>
      <button type="button" className="button primary" disabled={scope !== 'all' && chosen.size === 0} onClick={open}>
        {t('Anteprima e stampa')}
      </button>
    </>
  );
  return (
    <Modal title={t('Stampa')} onClose={closeDialog} footer={footer}>
      <p className="muted small">
        {t('La stampa non è un’esportazione: non modifica la tesi e non entra nelle statistiche. Nella finestra di stampa puoi anche scegliere un intervallo di pagine.')}
      </p>
      <LanguageSelect project={project} value={lang} onChange={setLang} />
      <fieldset>
        <legend>{t('Cosa stampare')}</legend>
        {([
          ['all', t('Tutta la tesi')],
          ['current', t('Solo il capitolo aperto')],
          ['some', t('Capitoli a scelta')],
        ] as const).map(([value, label]) => (
          <label key={value} className="choice">
            <input type="radio" name="print-scope" checked={scope === value} onChange={() => setScope(value)} />
            <span>{label}</span>
          </label>
        ))}
        {scope === 'some' && (
          <div className="print-chapters">
            {project.chapters.map((chapter) => (
              <label key={chapter.id} className="choice">
                <input type="checkbox" checked={checked.has(chapter.id)} onChange={() => toggle(chapter.id)} />
                <span>{`${numbers[chapter.id] ? `${numbers[chapter.id]}. ` : ''}${chapter.title}`}</span>
              </label>
            ))}
          </div>
        )}
      </fieldset>
      {scope !== 'all' && (
        <fieldset>
          <label className="choice">
            <input type="checkbox" checked={front} onChange={(event) => setFront(event.target.checked)} />
            <span>{t('Includi frontespizio, dedica e indice')}</span>
          </label>
          <label className="choice">
            <input type="checkbox" checked={back} onChange={(event) => setBack(event.target.checked)} />
            <span>{t('Includi bibliografia, collegamenti e ringraziamenti finali')}</span>
          </label>
        </fieldset>
      )}
    </Modal>
  );
}
