// The printable statistics report: the dialog's figures and charts as one static HTML page,
// rendered by React so that every text of the thesis reaches it escaped.
import { renderToStaticMarkup } from 'react-dom/server';
import type { Project } from '../../document/project';
import { translate } from '../../i18n';
import { languageName } from '../../language/languages';
import type { LanguageRow, WritingStatsSummary } from './computeStats';
import { formatDate, formatDateTime, formatDuration, formatMinutes, formatNumber, gulpeaseVerdict, weekdayNames } from './formats';
import { StatsCharts } from './StatsCharts';
import { statsInsights } from './statsInsights';

const MAX_EXPORTS = 15;

export interface Card {
  label: string;
  value: string;
  note?: string;
}

/** The deadline of the goals, a YYYY-MM-DD date, as a long date; null when unset or unreadable. */
export function deadlineText(deadline: string): string | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(deadline.trim());
  return m ? formatDate(new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3])).getTime()) : null;
}

/** The words' share of the goal in whole percent, at most 100; null without a goal. */
export function goalPercent(words: number, goal: number): number | null {
  return goal > 0 ? Math.min(100, Math.round((words / goal) * 100)) : null;
}

export const dash = (value: number | null, show: (n: number) => string = formatNumber): string => (value ? show(value) : '—');

function reportCards(project: Project, s: WritingStatsSummary): Card[] {
  const t = translate;
  const tr = s.translation;
  const percent = s.isPrimary ? goalPercent(s.words, project.meta.wordGoal) : null;
  const time: Card[] = tr
    ? [
        { label: t('Tempo di correzione'), value: formatDuration(s.activeSeconds), note: t('tempo passato a rivedere questa lingua') },
        { label: t('Tradotto'), value: `${tr.coverage}%`, note: t('{a} automatici · {m} corretti a mano', { a: tr.automatic, m: tr.manual }) },
      ]
    : [
        { label: t('Tempo di scrittura effettivo'), value: formatDuration(s.activeSeconds),
          note: s.activeDays > 0 ? t('media {d} al giorno', { d: formatDuration(s.avgSecondsPerActiveDay) }) : undefined },
        { label: t('Giorni dalla creazione'), value: formatNumber(s.spanDays), note: t('{n} giorni di scrittura', { n: s.activeDays }) },
      ];
  const rhythm: Card[] = tr
    ? [{ label: t('Da rivedere'), value: formatNumber(tr.outdated) }, { label: t('In traduzione'), value: formatNumber(tr.pending) }]
    : [
        { label: t('Parole all’ora'), value: dash(s.wordsPerHour), note: t('scrittura effettiva') },
        { label: t('Serie di giorni'), value: formatNumber(s.longestStreak), note: t('record consecutivi') },
      ];
  return [
    ...time,
    { label: t('Parole'), value: formatNumber(s.words), note: percent === null ? undefined : t('{p}% dell’obiettivo', { p: percent }) },
    { label: t('Pagine'), value: formatNumber(s.pages), note: t('{n} capitoli', { n: s.chapters.length }) },
    ...rhythm,
    { label: t('Parole scritte / tolte'), value: `${formatNumber(s.wordsAdded)} / ${formatNumber(s.wordsRemoved)}` },
    s.gulpease >= 0
      ? { label: t('Indice Gulpease'), value: String(s.gulpease), note: gulpeaseVerdict(s.gulpease) }
      : { label: t('Caratteri'), value: formatNumber(s.characters) },
  ];
}

export function CardGrid({ cards, className }: { cards: Card[]; className: string }) {
  return (
    <div className={`${className}-cards`}>
      {cards.map((card) => (
        <div key={card.label} className={`${className}-card`}>
          <div className="label">{card.label}</div>
          <div className="value">{card.value}</div>
          {card.note && <div className="note">{card.note}</div>}
        </div>
      ))}
    </div>
  );
}

function Rows({ rows }: { rows: [string, string][] }) {
  return (
    <table>
      <tbody>
        {rows.map(([label, value]) => (
          <tr key={label}><th scope="row">{label}</th><td>{value}</td></tr>
        ))}
      </tbody>
    </table>
  );
}

export function Table({ head, rows, className }: { head: string[]; rows: string[][]; className?: string }) {
  return (
    <table className={className}>
      <thead><tr>{head.map((cell) => <th key={cell} scope="col">{cell}</th>)}</tr></thead>
      <tbody>{rows.map((row, i) => <tr key={i}>{row.map((cell, j) => <td key={j}>{cell}</td>)}</tr>)}</tbody>
    </table>
  );
}

export function weekdayRows(s: WritingStatsSummary): string[][] {
  const names = weekdayNames('long');
  return s.byWeekday.map((figures, i) => [names[i], formatDuration(figures.seconds), formatNumber(figures.added)]);
}

function figuresText(s: WritingStatsSummary): string {
  const figures = formatNumber(s.figures);
  return s.unverifiedFigures > 0 ? `${figures} (${translate('{n} da verificare', { n: s.unverifiedFigures })})` : figures;
}

/** Figures, notes, citations, sources, links and cross-references: the contents the dialog and the report both list. */
export function referenceRows(s: WritingStatsSummary): [string, string][] {
  const t = translate;
  return [
    [t('Figure'), figuresText(s)],
    [t('Note a piè di pagina'), formatNumber(s.footnotes)],
    [t('Citazioni'), formatNumber(s.citations)],
    [t('Fonti citate / inserite'), `${formatNumber(s.citedSources)} / ${formatNumber(s.sources)}`],
    [t('Link esterni'), formatNumber(s.links)],
    [t('Rimandi interni'), formatNumber(s.xrefs)],
  ];
}

function contentRows(s: WritingStatsSummary): [string, string][] {
  const t = translate;
  return [
    [t('Caratteri'), formatNumber(s.characters)],
    [t('Frasi (lunghezza media)'), `${formatNumber(s.sentences)} (${t('{n} parole', { n: s.avgSentence })})`],
    ...referenceRows(s),
    [t('Tempo di lettura'), formatMinutes(s.readingMinutes)],
  ];
}

function ReportLanguages({ rows }: { rows: LanguageRow[] }) {
  const t = translate;
  return (
    <section>
      <h2>{t('Tutte le lingue')}</h2>
      <Table
        head={[t('Lingua'), t('Parole'), t('Pagine'), t('Tradotto'), t('Corretto a mano'), t('Tempo')]}
        rows={rows.map((row) => [
          row.isPrimary ? `${languageName(row.lang)} (${t('principale')})` : languageName(row.lang),
          formatNumber(row.words),
          formatNumber(row.pages),
          row.translation ? `${row.translation.coverage}%` : t('originale'),
          row.translation ? formatNumber(row.translation.manual) : '—',
          formatDuration(row.activeSeconds),
        ])}
      />
    </section>
  );
}

function ReportJourney({ project, s }: { project: Project; s: WritingStatsSummary }) {
  const t = translate;
  const when = (ms: number | null) => (ms === null ? '—' : formatDateTime(ms));
  const deadline = deadlineText(project.meta.deadline ?? '');
  const rows: [string, string][] = [
    [t('Creazione della tesi'), formatDateTime(s.createdAt)],
    [t('Prima sessione di scrittura'), when(s.firstActivity)],
    [t('Ultima sessione di scrittura'), when(s.lastActivity)],
    [t('Esportazione finale per la rilegatura'), s.finalAt === null ? t('non ancora effettuata') : formatDateTime(s.finalAt)],
    [t('Durata complessiva'), t('{n} giorni · {d} di scrittura effettiva', { n: s.spanDays, d: formatDuration(s.activeSeconds) })],
  ];
  if (deadline) rows.push([t('Data di consegna'), deadline]);
  return (
    <section>
      <h2>{t('Dalla creazione alla rilegatura')}</h2>
      <Rows rows={rows} />
    </section>
  );
}

function Report({ project, s, rows }: { project: Project; s: WritingStatsSummary; rows: LanguageRow[] }) {
  const t = translate;
  const { meta } = project;
  const several = rows.length > 1;
  const insights = statsInsights(s);
  const exports = [...s.exports].sort((a, b) => b.at - a.at).slice(0, MAX_EXPORTS);
  const byline = [meta.author, meta.university, meta.academicYear].map((part) => part.trim()).filter(Boolean).join(' · ');
  return (
    <article className="stats-report">
      <header className="report-cover">
        <div className="report-kicker">{t('Statistiche di scrittura') + (several ? ` · ${languageName(s.lang)}` : '')}</div>
        <h1>{meta.title.trim() || t('Tesi senza titolo')}</h1>
        {meta.subtitle.trim() && <p className="report-subtitle">{meta.subtitle}</p>}
        {byline && <p>{byline}</p>}
        <p>{t('Resoconto generato il {date}', { date: formatDateTime(Date.now()) })}</p>
      </header>
      <CardGrid cards={reportCards(project, s)} className="report" />
      {insights.length > 0 && <section className="report-insights">{insights.map((text) => <p key={text}>{text}</p>)}</section>}
      {several && <ReportLanguages rows={rows} />}
      {s.isPrimary && <ReportJourney project={project} s={s} />}
      <StatsCharts summary={s} goal={meta.wordGoal} report />
      <section className="report-data">
        <h2>{t('Dati')}</h2>
        <Table head={[t('Giorno'), t('Tempo'), t('Parole')]} rows={weekdayRows(s)} />
        <h2>{t('Contenuti')}</h2>
        <Rows rows={contentRows(s)} />
        {s.topWords.length > 0 && (
          <>
            <h2>{t('Parole più usate')}</h2>
            <p>{s.topWords.map((entry) => `${entry.word} (${formatNumber(entry.count)})`).join(' · ')}</p>
          </>
        )}
        {exports.length > 0 && (
          <>
            <h2>{t('Esportazioni')}</h2>
            <Table
              className="report-exports"
              head={[t('Data'), t('Formato'), '']}
              rows={exports.map((record) => [formatDateTime(record.at), String(record.format).toUpperCase(), record.final ? t('versione finale') : ''])}
            />
          </>
        )}
      </section>
    </article>
  );
}

export function reportHtml(project: Project, summary: WritingStatsSummary, rows: LanguageRow[]): string {
  return renderToStaticMarkup(<Report project={project} s={summary} rows={rows} />);
}
