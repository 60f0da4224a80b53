// The statistics view: headline figures, insights, the way from creation to binding, the charts
// or their tables, readability, most-used words and contents, per thesis language; "Esporta PDF"
// shows the same as a printable report.
import { lazy, Suspense, useEffect, useMemo, useState } from 'react';
import { ChartColumn, FileDown, Table2, X } from 'lucide-react';
import type { Project } from '../../document/project';
import { useAppStore } from '../../document/store';
import { useTranslate } from '../../i18n';
import { languageName } from '../../language/languages';
import { computeStats, statsByLanguage, type LanguageRow, type WritingStatsSummary } from './computeStats';
import { formatDate, formatDateTime, formatDuration, formatMinutes, formatNumber, gulpeaseVerdict } from './formats';
import { CardGrid, dash, deadlineText, goalPercent, referenceRows, reportHtml, Table, weekdayRows, type Card } from './reportHtml';
import { reportCss } from './reportCss';
import { chapterLabel, StatsCharts } from './StatsCharts';
import { statsInsights } from './statsInsights';
import './stats.css';

const PrintPreview = lazy(async () => ({ default: (await import('../../export/PrintPreview')).PrintPreview }));

type T = ReturnType<typeof useTranslate>;

function primaryCards(t: T, project: Project, s: WritingStatsSummary): Card[] {
  const goal = project.meta.wordGoal;
  const percent = goalPercent(s.words, goal);
  const deadline = deadlineText(project.meta.deadline ?? '');
  const end = s.projection ? formatDate(s.projection.date) : goal > 0 && s.words >= goal ? t('Obiettivo raggiunto') : '—';
  return [
    { label: t('Tempo di scrittura effettivo'), value: formatDuration(s.activeSeconds),
      note: s.activeDays > 0 ? t('media {d} nei giorni di scrittura', { d: formatDuration(s.avgSecondsPerActiveDay) }) : t('si misura mentre scrivi') },
    { label: t('Giorni dalla creazione'), value: formatNumber(s.spanDays),
      note: s.finalAt !== null ? t('fino all’esportazione finale') : t('{n} giorni di scrittura', { n: s.activeDays }) },
    { label: t('Parole'), value: formatNumber(s.words), note: percent === null ? undefined : t('{p}% di {g}', { p: percent, g: formatNumber(goal) }) },
    { label: t('Pagine'), value: formatNumber(s.pages), note: t('circa {d} di lettura', { d: formatMinutes(s.readingMinutes) }) },
    { label: t('Parole all’ora'), value: dash(s.wordsPerHour), note: t('durante la scrittura effettiva') },
    { label: t('Serie di giorni'), value: formatNumber(s.currentStreak), note: t('record: {n} giorni consecutivi', { n: s.longestStreak }) },
    { label: t('Parole scritte / tolte'), value: `${formatNumber(s.wordsAdded)} / ${formatNumber(s.wordsRemoved)}`, note: t('la revisione conta anche quando togli') },
    { label: t('Fine prevista'), value: end, note: deadline ? t('consegna: {date}', { date: deadline }) : t('imposta una scadenza in Obiettivi') },
  ];
}

function translationCards(t: T, s: WritingStatsSummary): Card[] {
  const tr = s.translation!;
  return [
    { label: t('Tempo di correzione'), value: formatDuration(s.activeSeconds), note: t('tempo passato a rivedere questa lingua') },
    { label: t('Tradotto'), value: `${tr.coverage}%`, note: t('{a} automatici · {m} corretti a mano', { a: tr.automatic, m: tr.manual }) },
    { label: t('Parole'), value: formatNumber(s.words) },
    { label: t('Pagine'), value: formatNumber(s.pages), note: t('circa {d} di lettura', { d: formatMinutes(s.readingMinutes) }) },
    { label: t('Da rivedere'), value: formatNumber(tr.outdated), note: t('correzioni a mano con l’originale cambiato') },
    { label: t('In traduzione'), value: formatNumber(tr.pending), note: t('blocchi in attesa del servizio di traduzione') },
    { label: t('Parole corrette aggiunte / tolte'), value: `${formatNumber(s.wordsAdded)} / ${formatNumber(s.wordsRemoved)}`, note: t('solo le correzioni a mano') },
    { label: t('Caratteri'), value: formatNumber(s.characters) },
  ];
}

function LanguageTable({ rows, chosen, onChoose }: { rows: LanguageRow[]; chosen: string; onChoose: (lang: string) => void }) {
  const t = useTranslate();
  return (
    <section className="stats-section">
      <h3>{t('Tutte le lingue')}</h3>
      <table className="stats-table">
        <thead>
          <tr>
            {[t('Lingua'), t('Parole'), t('Pagine'), t('Tradotto'), t('Corretto a mano'), t('Da rivedere'), t('Tempo di scrittura / correzione')].map((head) => (
              <th key={head} scope="col">{head}</th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => (
            <tr key={row.lang} className={row.lang === chosen ? 'is-chosen' : undefined} onClick={() => onChoose(row.lang)}>
              <td>{languageName(row.lang)}</td>
              <td>{formatNumber(row.words)}</td>
              <td>{formatNumber(row.pages)}</td>
              <td>
                {row.translation ? (
                  <span className="stats-coverage">
                    <span className="stats-coverage-bar"><span style={{ width: `${row.translation.coverage}%` }} /></span>
                    {row.translation.coverage}%
                  </span>
                ) : t('originale')}
              </td>
              <td>{row.translation ? formatNumber(row.translation.manual) : '—'}</td>
              <td>{row.translation ? formatNumber(row.translation.outdated) : '—'}</td>
              <td>{formatDuration(row.activeSeconds)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </section>
  );
}

function Journey({ s }: { s: WritingStatsSummary }) {
  const t = useTranslate();
  const when = (ms: number | null, missing = '—') => (ms === null ? missing : formatDateTime(ms));
  const steps: [string, string][] = [
    [t('Creazione'), when(s.createdAt)],
    [t('Prima sessione di scrittura'), when(s.firstActivity)],
    [t('Ultima sessione'), when(s.lastActivity)],
    [t('Esportazione finale per la rilegatura'), when(s.finalAt, t('non ancora: si registra con «Tipografia»'))],
  ];
  return (
    <section className="stats-section">
      <h3>{t('Dalla creazione alla rilegatura')}</h3>
      <ol className="stats-journey">
        {steps.map(([label, value]) => (
          <li key={label}><span>{label}</span><strong>{value}</strong></li>
        ))}
      </ol>
      <p>
        {t('Durata complessiva')} {t('{n} giorni', { n: s.spanDays })} · {t('tempo di scrittura effettivo')} {formatDuration(s.activeSeconds)} ·{' '}
        {t('esportazioni')} {formatNumber(s.exports.length)}
      </p>
    </section>
  );
}

function DataTables({ s }: { s: WritingStatsSummary }) {
  const t = useTranslate();
  return (
    <div className="stats-tables">
      <section><h3>{t('Giorni della settimana')}</h3><Table head={[t('Giorno'), t('Tempo'), t('Parole')]} rows={weekdayRows(s)} /></section>
      <section>
        <h3>{t('Ore del giorno')}</h3>
        <Table head={[t('Ora'), t('Tempo'), t('Parole')]}
          rows={s.byHour.map((figures, h) => [`${h}:00–${h + 1}:00`, formatDuration(figures.seconds), formatNumber(figures.added)])} />
      </section>
      <section>
        <h3>{t('Mesi')}</h3>
        <Table head={[t('Mese'), t('Tempo'), t('Parole')]}
          rows={s.byMonth.map((month) => [month.label, formatDuration(month.seconds), formatNumber(month.added)])} />
      </section>
      <section>
        <h3>{t('Capitoli')}</h3>
        <Table head={[t('Capitolo'), t('Parole'), t('Pagine')]}
          rows={s.chapters.map((chapter) => [chapterLabel(chapter), formatNumber(chapter.words), `~${chapter.pages}`])} />
      </section>
    </div>
  );
}

function TextStats({ s }: { s: WritingStatsSummary }) {
  const t = useTranslate();
  const sentences = t('Frasi in media di {n} parole', { n: s.avgSentence });
  const contents: [string, string][] = [
    [t('Capitoli'), formatNumber(s.chapters.length)],
    ...referenceRows(s),
    [t('Caratteri'), formatNumber(s.characters)],
  ];
  return (
    <div className="stats-text">
      <section className="stats-section">
        <h3>{t('Leggibilità')}</h3>
        {s.gulpease >= 0 ? (
          <>
            <div className="stats-gauge" role="img" aria-label={t('Indice Gulpease {n}', { n: s.gulpease })}>
              <span className="stats-gauge-mark" style={{ left: `${s.gulpease}%` }} />
            </div>
            <div className="stats-gauge-scale"><span>{t('difficile')}</span><span>40</span><span>60</span><span>80</span><span>{t('facile')}</span></div>
            <p>
              {`${t('Indice Gulpease {n}', { n: s.gulpease })}: ${gulpeaseVerdict(s.gulpease)}. ${sentences}`}
              {s.avgSentence > 30 ? `: ${t('prova a spezzare quelle più lunghe')}` : ''}.
            </p>
          </>
        ) : (
          <p>{`${sentences}. `}{t('L’indice Gulpease vale solo per l’italiano.')}</p>
        )}
      </section>
      <section className="stats-section">
        <h3>{t('Parole più usate')}</h3>
        {s.topWords.length ? (
          <ol className="stats-words">{s.topWords.map((entry) => <li key={entry.word}>{entry.word} <span>{formatNumber(entry.count)}</span></li>)}</ol>
        ) : (
          <p>{t('Non disponibile per questa lingua.')}</p>
        )}
      </section>
      <section className="stats-section">
        <h3>{t('Contenuti')}</h3>
        <dl className="stats-contents">{contents.map(([label, value]) => <div key={label}><dt>{label}</dt><dd>{value}</dd></div>)}</dl>
      </section>
    </div>
  );
}

export function StatsDialog() {
  const t = useTranslate();
  const project = useAppStore((s) => s.project);
  const viewLang = useAppStore((s) => s.viewLang);
  const closeDialog = useAppStore((s) => s.closeDialog);
  const languages = project ? [project.meta.languages.primary, ...project.meta.languages.secondary] : [];
  const [chosen, setChosen] = useState(() => (viewLang && languages.includes(viewLang) ? viewLang : languages[0]));
  const [tables, setTables] = useState(false);
  const [printing, setPrinting] = useState(false);
  const lang = languages.includes(chosen) ? chosen : languages[0];
  const summary = useMemo(() => (project ? computeStats(project, lang) : null), [project, lang]);
  const rows = useMemo(() => (project ? statsByLanguage(project) : []), [project, languages.length]);
  const report = useMemo(
    () => (printing && project && summary ? { html: reportHtml(project, summary, rows), css: reportCss(project) } : null),
    [printing, project, summary, rows],
  );

  useEffect(() => {
    if (printing) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') closeDialog();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [printing, closeDialog]);

  if (!project || !summary) return null;
  const s = summary;
  const several = languages.length > 1;
  const title = project.meta.title.trim() || t('Tesi senza titolo');
  return (
    <div className="stats-view" role="dialog" aria-modal="true" aria-label={t('Statistiche')}>
      <header className="stats-header">
        <div>
          <h2>{t('Statistiche')}</h2>
          <p>{`${title} · ${t('iniziata il {date}', { date: formatDateTime(project.createdAt) })}`}</p>
        </div>
        <button type="button" className="button" onClick={() => setTables(!tables)}>
          {tables ? <ChartColumn size={16} aria-hidden /> : <Table2 size={16} aria-hidden />} {tables ? t('Grafici') : t('Tabelle dati')}
        </button>
        <button type="button" className="button primary" onClick={() => setPrinting(true)}>
          <FileDown size={16} aria-hidden /> {t('Esporta PDF')}
        </button>
        <button type="button" className="icon-button" aria-label={t('Chiudi')} title={t('Chiudi')} onClick={closeDialog}>
          <X size={18} aria-hidden />
        </button>
      </header>
      <div className="stats-body">
        {several && (
          <div className="stats-pills" role="group" aria-label={t('Lingua delle statistiche')}>
            {languages.map((code, i) => (
              <button key={code} type="button" className={`stats-pill${code === lang ? ' is-chosen' : ''}`} aria-pressed={code === lang} onClick={() => setChosen(code)}>
                {languageName(code) + (i === 0 ? ` · ${t('principale')}` : '')}
              </button>
            ))}
          </div>
        )}
        {several && <LanguageTable rows={rows} chosen={lang} onChoose={setChosen} />}
        <CardGrid cards={s.isPrimary ? primaryCards(t, project, s) : translationCards(t, s)} className="stats" />
        {statsInsights(s).map((text) => <p key={text} className="stats-insight">{text}</p>)}
        {s.isPrimary && <Journey s={s} />}
        {tables ? <DataTables s={s} /> : <StatsCharts summary={s} goal={project.meta.wordGoal} />}
        <TextStats s={s} />
      </div>
      {report && (
        <Suspense fallback={null}>
          <PrintPreview
            title={t('Statistiche — anteprima PDF')}
            html={report.html}
            css={report.css}
            onClose={() => setPrinting(false)}
          />
        </Suspense>
      )}
    </div>
  );
}
