// The report that goes into the thesis: its style, filters and charts, a preview, and the
// insertion at the editor's cursor.
import { useEffect, useMemo, useState } from 'react';
import type { ReportBlock, ReportStyle, Survey, SurveyReport } from '../../document/project';
import { newId } from '../../document/newProject';
import { useAppStore } from '../../document/store';
import { i18nMark, translate, useTranslate } from '../../i18n';
import { Field } from '../../ui/Modal';
import { getActiveEditor } from '../../editor/activeEditor';
import { ReportBody } from '../../editor/views/SurveyReportView';
import { CHART_KINDS } from '../surveyReport/charts';
import { paletteSwatches, REPORT_PALETTES } from '../surveyReport/colors';
import { REPORT_PRESETS, withPreset } from '../surveyReport/presets';
import { buildSurveyReport, DEFAULT_REPORT_STYLE, newSurveyReport } from '../surveyReport/report';

const MAX_FILTER_COLUMNS = 30;

type Choice<K extends keyof ReportStyle> = [ReportStyle[K], string][];
const LAYOUTS: Choice<'layout'> = [['full', i18nMark('Tutta la larghezza')], ['two', i18nMark('Media (75%)')], ['compact', i18nMark('Compatta (55%)')]];
const VALUES: Choice<'values'> = [['both', i18nMark('Numero e percentuale')], ['pct', i18nMark('Solo percentuale')], ['count', i18nMark('Solo numero')]];
const FONTS: Choice<'font'> = [['thesis', i18nMark('Lo stesso della tesi')], ['sans', i18nMark('Senza grazie (Inter)')]];
const SORTS: Choice<'sort'> = [['original', i18nMark('Come nel modulo')], ['desc', i18nMark('Dalla più scelta')]];

function Segmented<K extends keyof ReportStyle>({ choices, value, onChange }: { choices: Choice<K>; value: ReportStyle[K]; onChange: (value: ReportStyle[K]) => void }) {
  const t = useTranslate();
  return (
    <div className="segmented">
      {choices.map(([id, label]) => (
        <button key={String(id)} type="button" aria-pressed={value === id} onClick={() => onChange(id)}>
          {t(label)}
        </button>
      ))}
    </div>
  );
}

function insertAtCursor(surveyId: string, reportId: string): void {
  const editor = getActiveEditor();
  const store = useAppStore.getState();
  if (!editor || !editor.isEditable) {
    store.notify(translate('Apri un capitolo modificabile e posiziona il cursore dove vuoi il report.'), 'warn');
    return;
  }
  editor.chain().focus().insertSurveyReport({ surveyId, reportId }).run();
  store.closeDialog();
  store.notify(translate('Report inserito nella tesi: si aggiornerà da solo.'));
}

export function ReportTab({ survey }: { survey: Survey }) {
  const t = useTranslate();
  const lang = useAppStore((s) => s.project?.meta.languages.primary ?? 'it');
  const font = useAppStore((s) => s.project?.meta.font ?? '');
  const [reportId, setReportId] = useState<string>(survey.reports[0]?.id ?? '');
  const hasData = Boolean(survey.data);
  useEffect(() => {
    if (hasData && survey.reports.length === 0) useAppStore.getState().updateSurvey(survey.id, (s) => (s.reports.length ? s : { ...s, reports: [newSurveyReport(s, newId)] }));
  }, [hasData, survey.id, survey.reports.length]);
  const report = survey.reports.find((entry) => entry.id === reportId) ?? survey.reports[0];
  const model = useMemo(() => (report ? buildSurveyReport(survey, report, lang, font) : null), [survey, report, lang, font]);
  if (!survey.data) return <p className="hint">{t('Il report sarà disponibile quando il modulo sarà pubblicato.')}</p>;
  if (!report) return null;

  const columns = survey.data.columns.filter((column) => column.kind !== 'meta');
  const style: ReportStyle = { ...DEFAULT_REPORT_STYLE, ...report.style };
  const updateReport = (change: (r: SurveyReport) => SurveyReport) =>
    useAppStore.getState().updateSurvey(survey.id, (s) => ({ ...s, reports: s.reports.map((r) => (r.id === report.id ? change(r) : r)) }));
  const setStyle = (patch: Partial<ReportStyle>) => updateReport((r) => ({ ...r, style: { ...DEFAULT_REPORT_STYLE, ...r.style, ...patch } }));
  const setBlock = (id: string, patch: Partial<ReportBlock>) => updateReport((r) => ({ ...r, blocks: r.blocks.map((b) => (b.id === id ? { ...b, ...patch } : b)) }));
  const moveBlock = (index: number, by: -1 | 1) =>
    updateReport((r) => {
      const blocks = [...r.blocks];
      const [taken] = blocks.splice(index, 1);
      blocks.splice(index + by, 0, taken);
      return { ...r, blocks };
    });
  const copyReport = () => {
    const copy: SurveyReport = { ...structuredClone(report), id: newId(), title: `${report.title} (2)` };
    copy.blocks = copy.blocks.map((block) => ({ ...block, id: newId() }));
    useAppStore.getState().updateSurvey(survey.id, (s) => ({ ...s, reports: [...s.reports, copy] }));
    setReportId(copy.id);
  };
  const filterable = survey.data.columns.filter((column) => column.kind === 'choice' || column.kind === 'multi').slice(0, MAX_FILTER_COLUMNS);
  const filters = report.filters ?? [];
  const setFilterValues = (key: string, values: string[]) => updateReport((r) => ({ ...r, filters: r.filters.map((f) => (f.key === key ? { ...f, values } : f)) }));
  const crossable = survey.data.columns.filter((column) => column.kind === 'choice' || column.kind === 'multi' || (column.kind === 'number' && typeof column.min === 'number'));

  return (
    <div className="survey-report-editor">
      <div className="survey-row">
        <select value={report.id} onChange={(event) => setReportId(event.target.value)}>
          {survey.reports.map((entry) => <option key={entry.id} value={entry.id}>{entry.title || survey.title}</option>)}
        </select>
        <button type="button" className="button" onClick={copyReport}>{t('Nuovo report (per esempio su un sottogruppo)')}</button>
        {survey.reports.length >= 2 && (
          <button
            type="button"
            className="button danger"
            onClick={() => useAppStore.getState().updateSurvey(survey.id, (s) => ({ ...s, reports: s.reports.filter((r) => r.id !== report.id) }))}
          >
            {t('Elimina questo report')}
          </button>
        )}
      </div>
      <Field label={t('Nome del report')}>
        <input value={report.title} onChange={(event) => updateReport((r) => ({ ...r, title: event.target.value }))} />
      </Field>
      <Field label={t('Impaginazione rapida')}>
        <div className="segmented">
          {REPORT_PRESETS.map((preset) => (
            <button key={preset.id} type="button" onClick={() => updateReport((r) => withPreset(r, preset, survey))}>{t(preset.label)}</button>
          ))}
        </div>
      </Field>
      <Field label={t('Colori')}>
        <div className="survey-palettes">
          {REPORT_PALETTES.map((palette) => (
            <button key={palette.id} type="button" aria-pressed={style.palette === palette.id} onClick={() => setStyle({ palette: palette.id })}>
              {paletteSwatches(palette.id, style.customColor).map((color, i) => <span key={i} className="swatch" style={{ background: color }} />)}
              {palette.id === 'scriptor' ? palette.name : t(palette.name)}
            </button>
          ))}
        </div>
      </Field>
      {style.palette === 'custom' && (
        <Field label={t('Colore di base')}>
          <input type="color" value={/^#[0-9a-f]{6}$/i.test(style.customColor) ? style.customColor : '#2a78d6'} onChange={(event) => setStyle({ customColor: event.target.value })} />
        </Field>
      )}
      <Field label={t('Dimensione dei grafici')}><Segmented choices={LAYOUTS} value={style.layout} onChange={(layout) => setStyle({ layout })} /></Field>
      <Field label={t('Valori')}><Segmented choices={VALUES} value={style.values} onChange={(values) => setStyle({ values })} /></Field>
      <Field label={t('Carattere')}><Segmented choices={FONTS} value={style.font} onChange={(value) => setStyle({ font: value })} /></Field>
      <Field label={t('Ordine delle risposte')}><Segmented choices={SORTS} value={style.sort} onChange={(sort) => setStyle({ sort })} /></Field>
      <label className="check">
        <input type="checkbox" checked={style.intro} onChange={(event) => setStyle({ intro: event.target.checked })} />
        {t('Riga introduttiva (numero di risposte e periodo)')}
      </label>
      <label className="check">
        <input type="checkbox" checked={style.frame} onChange={(event) => setStyle({ frame: event.target.checked })} />
        {t('Cornice attorno ai grafici')}
      </label>

      <h4>{t('Filtri (solo una parte delle risposte)')}</h4>
      {filters.map((filter) => {
        const column = filterable.find((entry) => entry.key === filter.key);
        if (!column) return null;
        return (
          <div key={filter.key} className="survey-filter">
            <strong>{column.label}</strong>
            {(column.options ?? []).map((option) => (
              <label key={option} className="check">
                <input
                  type="checkbox"
                  checked={filter.values.includes(option)}
                  onChange={(event) => setFilterValues(filter.key, event.target.checked ? [...filter.values, option] : filter.values.filter((v) => v !== option))}
                />
                {option}
              </label>
            ))}
            <button type="button" className="icon-button" onClick={() => updateReport((r) => ({ ...r, filters: r.filters.filter((f) => f.key !== filter.key) }))}>
              {t('Togli il filtro')}
            </button>
          </div>
        );
      })}
      <select
        value=""
        onChange={(event) => event.target.value && updateReport((r) => ({ ...r, filters: [...(r.filters ?? []), { key: event.target.value, values: [] }] }))}
      >
        <option value="">{t('+ Aggiungi un filtro…')}</option>
        {filterable.filter((column) => !filters.some((f) => f.key === column.key)).map((column) => <option key={column.key} value={column.key}>{column.label}</option>)}
      </select>

      <h4>{t('Contenuto del report')}</h4>
      {report.blocks.map((block, index) => {
        const column = columns.find((entry) => entry.key === block.key);
        return (
          <div key={block.id} className="survey-block">
            <select value={block.key} onChange={(event) => setBlock(block.id, { key: event.target.value })}>
              {columns.map((entry) => <option key={entry.key} value={entry.key}>{entry.label}</option>)}
            </select>
            <select value={block.chart} onChange={(event) => setBlock(block.id, { chart: event.target.value })}>
              {CHART_KINDS.map((kind) => <option key={kind.id} value={kind.id}>{t(kind.label)}</option>)}
            </select>
            {column && column.kind !== 'text' && (
              <select title={t('Incrocia con un’altra domanda')} value={block.crossBy ?? ''} onChange={(event) => setBlock(block.id, { crossBy: event.target.value || undefined })}>
                <option value="">{t('Nessun incrocio')}</option>
                {crossable.filter((entry) => entry.key !== block.key).map((entry) => <option key={entry.key} value={entry.key}>{`× ${entry.label}`}</option>)}
              </select>
            )}
            <input placeholder={t('Didascalia (vuota = testo della domanda)')} value={block.caption ?? ''} onChange={(event) => setBlock(block.id, { caption: event.target.value })} />
            {column?.kind === 'number' && (
              <label className="check" title={t('Media, mediana, deviazione standard, minimo e massimo')}>
                <input type="checkbox" checked={block.stats} onChange={(event) => setBlock(block.id, { stats: event.target.checked })} />
                {t('Statistiche')}
              </label>
            )}
            {index > 0 && <button type="button" className="icon-button" onClick={() => moveBlock(index, -1)}>{t('Sposta su')}</button>}
            {index < report.blocks.length - 1 && <button type="button" className="icon-button" onClick={() => moveBlock(index, 1)}>{t('Sposta giù')}</button>}
            <button type="button" className="icon-button" onClick={() => updateReport((r) => ({ ...r, blocks: r.blocks.filter((b) => b.id !== block.id) }))}>{t('Elimina')}</button>
          </div>
        );
      })}
      {columns.length > 0 && (
        <button type="button" className="button" onClick={() => updateReport((r) => ({ ...r, blocks: [...r.blocks, { id: newId(), key: columns[0].key, chart: 'auto', stats: false }] }))}>
          {t('Aggiungi un grafico')}
        </button>
      )}

      <h4>{t('Anteprima (come apparirà nella tesi)')}</h4>
      {!model || model.empty ? (
        <p className="hint">{t('Nessuna risposta da mostrare (controlla i filtri e le righe escluse).')}</p>
      ) : (
        <ReportBody model={model} numbered />
      )}
      <button type="button" className="button primary" onClick={() => insertAtCursor(survey.id, report.id)}>
        {t('Inserisci nella tesi al cursore')}
      </button>
    </div>
  );
}
