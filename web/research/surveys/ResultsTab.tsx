// The responses as a table: search, filter, sort, pages, selection, cell edits, CSV out and in.
import { useMemo, useState } from 'react';
import type { Survey, SurveyColumn, SurveyResponse } from '../../document/project';
import { openBinaryFile } from '../../document/fileAccess';
import { useAppStore } from '../../document/store';
import { translate, useTranslate } from '../../i18n';
import { cellValue, valueText } from '../surveyReport/statistics';
import { clampPage, distinctValues, pageRangeText, parseCellInput, RESULTS_PAGE_SIZE, visibleRows, type ResultsView } from './resultsTable';
import { errorText, shortDateTime } from './surveyTexts';
import { addManualRow, decodeCsvBytes, deleteRows, exportSurveyCsv, importResponsesCsv, setResponseValue, setRowsExcluded } from './ui/surveyActions';

const FILTERABLE = new Set(['choice', 'multi', 'number']);

function CellEditor({ surveyId, row, column, onDone }: { surveyId: string; row: SurveyResponse; column: SurveyColumn; onDone: () => void }) {
  const t = useTranslate();
  const commit = (text: string) => {
    setResponseValue(surveyId, row.id, column.key, parseCellInput(text, column));
    onDone();
  };
  const current = valueText(row.values[column.key]);
  if (column.kind === 'choice' && column.options?.length && !column.other) {
    return (
      <select autoFocus defaultValue={current} onChange={(event) => commit(event.target.value)} onBlur={onDone}>
        <option value="">—</option>
        {column.options.map((option) => <option key={option} value={option}>{option}</option>)}
      </select>
    );
  }
  return (
    <input
      autoFocus
      defaultValue={current}
      title={column.kind === 'multi' ? t('Più valori separati da punto e virgola') : undefined}
      onKeyDown={(event) => {
        if (event.key === 'Enter') commit(event.currentTarget.value);
        if (event.key === 'Escape') onDone();
      }}
      onBlur={(event) => commit(event.target.value)}
    />
  );
}

export function ResultsTab({ survey }: { survey: Survey }) {
  const t = useTranslate();
  const [view, setView] = useState<ResultsView>({ search: '', filterKey: '', filterValue: '', showExcluded: true, sort: null });
  const [page, setPage] = useState(0);
  const [selected, setSelected] = useState<Set<string>>(new Set());
  const [editing, setEditing] = useState<{ rowId: string; key: string } | null>(null);
  const data = survey.data;
  const rows = useMemo(() => (data ? visibleRows(data.rows, data.columns, view) : []), [data, view]);
  if (!data) {
    return <p className="hint">{survey.status === 'draft' ? t('Pubblica il modulo per iniziare a raccogliere risposte.') : t('Nessun dato ancora: usa «Scarica le risposte ora».')}</p>;
  }
  const changeView = (patch: Partial<ResultsView>) => {
    setView((before) => ({ ...before, ...patch }));
    setPage(0);
  };
  const shownPage = clampPage(page, rows.length);
  const pageRows = rows.slice(shownPage * RESULTS_PAGE_SIZE, (shownPage + 1) * RESULTS_PAGE_SIZE);
  const excluded = data.rows.filter((row) => row.excluded).length;
  const late = data.rows.filter((row) => row.late).length;
  const summary = [
    t('{n} risposte', { n: data.rows.length }),
    excluded ? t('{n} escluse dalle statistiche', { n: excluded }) : '',
    late ? t('{n} arrivate dopo la scadenza', { n: late }) : '',
    rows.length !== data.rows.length ? t('{n} mostrate', { n: rows.length }) : '',
    t('Doppio clic su una cella per modificarla. Le modifiche aggiornano subito il report nella tesi.'),
  ].filter(Boolean);
  const filterColumn = data.columns.find((column) => column.key === view.filterKey);
  const onSelection = (change: () => void) => {
    change();
    setSelected(new Set());
  };
  const toggleSort = (key: string) => {
    const sort = view.sort?.key !== key ? { key, direction: 1 as const } : view.sort.direction === 1 ? { key, direction: -1 as const } : null;
    changeView({ sort });
  };
  const importCsv = async () => {
    try {
      const file = await openBinaryFile([{ name: 'CSV', extensions: ['csv', 'tsv', 'txt'] }]);
      if (!file || !window.confirm(t('Sostituire le righe della tabella con quelle del file? Le colonne si riconoscono dal titolo.'))) return;
      const count = importResponsesCsv(survey.id, decodeCsvBytes(file.bytes));
      if (count > 0) useAppStore.getState().notify(translate('{n} righe importate dal file', { n: count }));
    } catch (error) {
      useAppStore.getState().notify(errorText(error), 'error');
    }
  };
  const pageIds = pageRows.map((row) => row.id);
  const allOnPage = pageIds.length > 0 && pageIds.every((id) => selected.has(id));
  return (
    <div className="survey-results">
      <div className="survey-row">
        <input type="search" placeholder={t('Cerca nelle risposte…')} value={view.search} onChange={(event) => changeView({ search: event.target.value })} />
        <select value={view.filterKey} onChange={(event) => changeView({ filterKey: event.target.value, filterValue: '' })}>
          <option value="">{t('Filtra per domanda…')}</option>
          {data.columns.filter((column) => FILTERABLE.has(column.kind)).map((column) => <option key={column.key} value={column.key}>{column.label}</option>)}
        </select>
        {filterColumn && (
          <select value={view.filterValue} onChange={(event) => changeView({ filterValue: event.target.value })}>
            <option value="">{t('tutte')}</option>
            {distinctValues(data.rows, filterColumn.key).map((value) => <option key={value} value={value}>{value}</option>)}
          </select>
        )}
        <label className="check">
          <input type="checkbox" checked={view.showExcluded} onChange={(event) => changeView({ showExcluded: event.target.checked })} />
          {t('Mostra escluse')}
        </label>
        <button
          type="button"
          className="button"
          onClick={() => {
            const rowId = addManualRow(survey.id);
            const first = data.columns.find((column) => column.kind !== 'meta');
            if (first) setEditing({ rowId, key: first.key });
          }}
        >
          {t('Riga')}
        </button>
        <button type="button" className="button" title={t('Apri in Excel, LibreOffice o Numbers')} onClick={() => void exportSurveyCsv(survey)}>CSV</button>
        <button type="button" className="button" title={t('Reimporta un CSV modificato')} onClick={() => void importCsv()}>{t('Importa')}</button>
      </div>
      <p className="hint">{summary.join(' · ')}</p>
      {selected.size > 0 && (
        <div className="survey-row">
          <span>{t('{n} selezionate', { n: selected.size })}</span>
          <button type="button" className="button" onClick={() => onSelection(() => setRowsExcluded(survey.id, [...selected], true))}>{t('Escludi dalle statistiche')}</button>
          <button type="button" className="button" onClick={() => onSelection(() => setRowsExcluded(survey.id, [...selected], false))}>{t('Riammetti')}</button>
          <button
            type="button"
            className="button danger"
            onClick={() => {
              if (window.confirm(t('Eliminare le righe selezionate da Scriptor? Restano comunque su Google.'))) onSelection(() => deleteRows(survey.id, [...selected]));
            }}
          >
            {t('Elimina')}
          </button>
        </div>
      )}
      <div className="survey-table-wrap">
        <table className="survey-table">
          <thead>
            <tr>
              <th>
                <input
                  type="checkbox"
                  checked={allOnPage}
                  onChange={() => setSelected((before) => {
                    const next = new Set(before);
                    for (const id of pageIds) (allOnPage ? next.delete(id) : next.add(id));
                    return next;
                  })}
                />
              </th>
              {data.columns.map((column) => (
                <th key={column.key} title={column.label} onClick={() => toggleSort(column.key)}>
                  {column.key === '_submitted' ? t('Data e ora') : column.key === '_email' ? t('E-mail') : column.label}
                  {view.sort?.key === column.key ? (view.sort.direction === 1 ? ' ▲' : ' ▼') : ''}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {pageRows.map((row) => (
              <tr key={row.id} className={`${row.excluded ? 'is-excluded' : ''}${row.edited ? ' is-edited' : ''}`}>
                <td>
                  <input
                    type="checkbox"
                    checked={selected.has(row.id)}
                    onChange={() => setSelected((before) => {
                      const next = new Set(before);
                      if (!next.delete(row.id)) next.add(row.id);
                      return next;
                    })}
                  />
                </td>
                {data.columns.map((column) => (
                  <td
                    key={column.key}
                    title={column.key === '_submitted' && row.late ? t('Arrivata dopo la scadenza') : undefined}
                    onDoubleClick={() => column.kind !== 'meta' && setEditing({ rowId: row.id, key: column.key })}
                  >
                    {editing?.rowId === row.id && editing.key === column.key ? (
                      <CellEditor surveyId={survey.id} row={row} column={column} onDone={() => setEditing(null)} />
                    ) : column.key === '_submitted' ? (
                      `${shortDateTime(row.submittedAt)}${row.late ? ' ⏰' : ''}`
                    ) : (
                      valueText(cellValue(row, column))
                    )}
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      <div className="survey-pager">
        <button type="button" className="icon-button" disabled={shownPage === 0} onClick={() => setPage(shownPage - 1)}>‹</button>
        <span>{pageRangeText(shownPage, rows.length)}</span>
        <button type="button" className="icon-button" disabled={(shownPage + 1) * RESULTS_PAGE_SIZE >= rows.length} onClick={() => setPage(shownPage + 1)}>›</button>
      </div>
    </div>
  );
}
