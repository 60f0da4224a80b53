// The thesis's sources in the side panel: add, import, search, cite, edit and remove.
import { useState } from 'react';
import { Pencil, Quote, Trash2 } from 'lucide-react';
import { openBinaryFile } from '../document/fileAccess';
import { useAppStore } from '../document/store';
import { translate, useTranslate } from '../i18n';
import { citationStyle, formatReference } from '../export/citations';
import { SOURCE_TYPES, sortSources, sourceLabel } from '../export/sources';
import { useNotesIndex } from '../editor/useNotesIndex';
import type { Source } from '../document/project';
import { BIBLIOGRAPHY_FILE_FILTER, readBibliography, type BibliographyRead } from './bibliographyFile';
import { Runs, useThesisStyle } from './ui/thesisStyle';
import './research.css';

const SEARCH_FROM = 6;

export async function importBibliographyFile(): Promise<void> {
  const store = useAppStore.getState;
  const file = await openBinaryFile([BIBLIOGRAPHY_FILE_FILTER]).catch((error: unknown) => {
    store().notify(translate('File non leggibile: {msg}', { msg: translate(error instanceof Error ? error.message : String(error)) }), 'error');
    return null;
  });
  if (!file) return;
  let read: BibliographyRead;
  try {
    read = readBibliography(file.name, file.bytes);
  } catch (error) {
    store().notify(translate('File non leggibile: {msg}', { msg: translate(error instanceof Error ? error.message : String(error)) }), 'error');
    return;
  }
  const { sources: list, openEntries } = read;
  if (list.length === 0) {
    store().notify(translate('Nessuna fonte trovata nel file.'), 'warn');
    return;
  }
  const added = store().addSources(list);
  // A frozen thesis refused the list and has said so already.
  if (store().project?.frozen) return;
  const skipped = list.length - added;
  const imported = skipped > 0 ? translate('{n} fonti importate ({m} già presenti)', { n: added, m: skipped }) : translate('{n} fonti importate', { n: added });
  if (openEntries.length === 0) store().notify(imported);
  else store().notify(`${imported}. ${translate('Voci senza la graffa di chiusura, lette fino alla voce seguente: {entries}', { entries: openEntries.join(', ') })}`, 'warn');
}

function matches(source: Source, query: string): boolean {
  return [sourceLabel(source), source.container, source.doi, source.isbn].join(' ').toLowerCase().includes(query);
}

function SourceItem({ source, styleId, count }: { source: Source; styleId: string; count: number }) {
  const t = useTranslate();
  const { openDialog, removeSource } = useAppStore.getState();
  const type = SOURCE_TYPES.find((entry) => entry.id === source.type)?.label ?? SOURCE_TYPES[0].label;
  const remove = () => {
    const question = count > 0
      ? t('La fonte è citata {n} volte: le citazioni resteranno segnalate come non valide. Eliminarla?', { n: count })
      : t('Eliminare la fonte?');
    if (window.confirm(question)) removeSource(source.id);
  };
  return (
    <li className="source-item">
      <Runs runs={formatReference(source, styleId)} className="source-reference" />
      <span className="muted small">
        {t(type)} · {count > 0 ? t('citata {n}×', { n: count }) : t('non citata')}
      </span>
      <div className="button-row">
        <button type="button" className="icon-button" title={t('Cita nel testo')} aria-label={t('Cita nel testo')} onClick={() => openDialog('cite', { citeId: null, sourceId: source.id })}>
          <Quote size={15} aria-hidden />
        </button>
        <button type="button" className="icon-button" title={t('Modifica')} aria-label={t('Modifica')} onClick={() => openDialog('source', { sourceId: source.id })}>
          <Pencil size={15} aria-hidden />
        </button>
        <button type="button" className="icon-button" title={t('Elimina')} aria-label={t('Elimina')} onClick={remove}>
          <Trash2 size={15} aria-hidden />
        </button>
      </div>
    </li>
  );
}

export function SourcesPanel() {
  const t = useTranslate();
  const sources = useAppStore((state) => state.project?.sources ?? []);
  const openDialog = useAppStore((state) => state.openDialog);
  const styleId = useThesisStyle();
  const citeCount = useNotesIndex((index) => index.citeCount);
  const [query, setQuery] = useState('');
  const needle = sources.length >= SEARCH_FROM ? query.trim().toLowerCase() : '';
  const shown = sortSources(needle ? sources.filter((source) => matches(source, needle)) : sources);
  return (
    <div className="sources-panel">
      <div className="button-row">
        <button type="button" className="button primary" onClick={() => openDialog('source', { sourceId: null })}>
          {t('Aggiungi fonte')}
        </button>
        <button type="button" className="button" title={t('File .bib o CSL-JSON esportato da Zotero, Mendeley, JabRef')} onClick={() => void importBibliographyFile()}>
          {t('Importa')}
        </button>
      </div>
      <p className="muted small">
        {t('Stile')}:{' '}
        <button type="button" className="link-button" onClick={() => openDialog('settings', { tab: 'bibliografia' })}>
          {t(citationStyle(styleId).label)}
        </button>
        . {t('Per citare, posiziona il cursore nel testo e usa')} <Quote size={12} aria-hidden /> {t('o «Cita» nella barra.')}
      </p>
      {sources.length >= SEARCH_FROM && (
        <input type="search" value={query} placeholder={t('Cerca per autore, titolo, DOI…')} aria-label={t('Cerca per autore, titolo, DOI…')} onChange={(e) => setQuery(e.target.value)} />
      )}
      {shown.length === 0 ? (
        <p className="muted small">
          {needle ? t('Nessun risultato.') : t('Aggiungi libri, articoli e siti: incolla un DOI, un ISBN o un indirizzo e Scriptor compila i dati da solo.')}
        </p>
      ) : (
        <ul className="sources-list">
          {shown.map((source) => (
            <SourceItem key={source.id} source={source} styleId={styleId} count={citeCount.get(source.id) ?? 0} />
          ))}
        </ul>
      )}
    </div>
  );
}
