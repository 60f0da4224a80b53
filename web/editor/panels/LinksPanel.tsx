// The internal links of the current chapter: outgoing and incoming cross-references and its targets.
import { useMemo } from 'react';
import { useAppStore } from '../../document/store';
import { listCrossReferences, type CrossReference, type Outline } from '../../document/text';
import type { Chapter } from '../../document/project';
import { isMac } from '../../shell/platform';
import { useTranslate } from '../../i18n';

function chapterName(chapter: Chapter | undefined, outline: Outline): string {
  if (!chapter) return '';
  const number = outline.chapterNumber[chapter.id];
  return number ? `${number}. ${chapter.title}` : chapter.title;
}

function Section({ title, empty, children, count }: { title: string; empty: string; count: number; children: React.ReactNode }) {
  return (
    <section className="links-section">
      <h3>{title}</h3>
      {count === 0 ? <p className="muted small">{empty}</p> : <ul className="links-list">{children}</ul>}
    </section>
  );
}

export function LinksPanel() {
  const t = useTranslate();
  const chapters = useAppStore((s) => s.project?.chapters);
  const chapterId = useAppStore((s) => s.currentChapterId ?? s.project?.chapters[0]?.id ?? null);
  const outline = useAppStore((s) => s.outline);
  const { navigateTo, selectChapter, openDialog } = useAppStore.getState();
  const refs = useMemo(() => (chapters ? listCrossReferences(chapters) : []), [chapters]);
  if (!chapters || !chapterId) return null;

  const outgoing = refs.filter((ref) => ref.fromChapterId === chapterId);
  const incoming = refs.filter((ref) => ref.fromChapterId !== chapterId && outline.targets[ref.targetId]?.chapterId === chapterId);
  const targets = outline.list.filter((target) => target.chapterId === chapterId && target.kind !== 'chapter');
  const broken = refs.filter((ref) => !outline.targets[ref.targetId]).length;
  const key = isMac() ? '⌘' : 'Ctrl';
  const refKey = (ref: CrossReference, i: number) => `${ref.fromChapterId}-${ref.targetId}-${i}`;

  return (
    <div className="links-panel">
      <button type="button" className="button primary" onClick={() => openDialog('xref')}>
        {t('Inserisci un rimando')}
      </button>
      <p className="muted small">
        {t('I rimandi si aggiornano da soli quando sposti capitoli o paragrafi. Nel testo: {key}+clic o doppio clic su un rimando per raggiungerlo.', { key })}
      </p>
      {broken > 0 && (
        <p className="notice">
          {broken === 1
            ? t('1 rimando punta a contenuti eliminati: nel testo è evidenziato in rosso.')
            : t('{n} rimandi puntano a contenuti eliminati: nel testo sono evidenziati in rosso.', { n: broken })}
        </p>
      )}
      <Section title={t('In uscita da questo capitolo ({n})', { n: outgoing.length })} empty={t('Nessun rimando in questo capitolo.')} count={outgoing.length}>
        {outgoing.map((ref, i) => {
          const target = outline.targets[ref.targetId];
          return (
            <li key={refKey(ref, i)}>
              <button type="button" className={`link-entry${target ? '' : ' is-broken'}`} onClick={() => navigateTo(ref.targetId)}>
                <span>{target ? `${target.label} — ${target.title}` : t('Rimando non valido')}</span>
                <span className="muted small" dir="auto">{ref.context}</span>
              </button>
            </li>
          );
        })}
      </Section>
      <Section title={t('In entrata da altri capitoli ({n})', { n: incoming.length })} empty={t('Nessun altro capitolo rimanda qui.')} count={incoming.length}>
        {incoming.map((ref, i) => (
          <li key={refKey(ref, i)}>
            <button type="button" className="link-entry" onClick={() => selectChapter(ref.fromChapterId)}>
              <span>
                {t('da {from}', { from: chapterName(chapters.find((c) => c.id === ref.fromChapterId), outline) })} → {outline.targets[ref.targetId]?.label}
              </span>
              <span className="muted small" dir="auto">{ref.context}</span>
            </button>
          </li>
        ))}
      </Section>
      <Section
        title={t('Punti di arrivo in questo capitolo ({n})', { n: targets.length })}
        empty={t('Paragrafi, figure e segnalibri di questo capitolo compariranno qui.')}
        count={targets.length}
      >
        {targets.map((target) => (
          <li key={target.id}>
            <button type="button" className="link-entry" onClick={() => navigateTo(target.id)}>
              {target.label} — {target.title}
            </button>
          </li>
        ))}
      </Section>
    </div>
  );
}
