// Adds or edits one source; a new one can be filled in from a DOI, an ISBN or a web address.
import { useEffect, useRef, useState } from 'react';
import { Loader2 } from 'lucide-react';
import { Field, Modal } from '../ui/Modal';
import { useAppStore } from '../document/store';
import type { Source, SourceType } from '../document/project';
import { i18nMark, useTranslate } from '../i18n';
import { citationStyle, formatReference } from '../export/citations';
import { emptySource, formatPersons, parsePersons, SOURCE_TYPES } from '../export/sources';
import { detectIdentifier } from './identifiers';
import { ISBN_NOT_FOUND, lookupSource, type LookedUpSource } from './lookup';
import { containerLabel, SOURCE_FIELD_LABELS, SOURCE_FIELDS, type SourceField } from './sourceFields';
import { Runs, useThesisStyle } from './ui/thesisStyle';
import '../document/thesisSettings/thesisSettings.css';
import './research.css';

type Form = Omit<Source, 'authors' | 'editors'> & { authors: string; editors: string };

const toForm = (source: Omit<Source, 'id' | 'createdAt'> & Partial<Source>): Form => ({
  ...emptySource(),
  ...source,
  authors: formatPersons(source.authors),
  editors: formatPersons(source.editors),
});

function fromForm(form: Form): Omit<Source, 'id' | 'createdAt'> {
  const { id: _id, createdAt: _createdAt, ...fields } = form;
  return { ...fields, authors: parsePersons(form.authors), editors: parsePersons(form.editors) };
}

const KIND_HINTS = {
  doi: i18nMark('DOI riconosciuto: i dati arrivano da Crossref.'),
  isbn: i18nMark('ISBN riconosciuto: i dati arrivano da Open Library.'),
  url: i18nMark('Indirizzo web: Scriptor legge titolo, autore e data dalla pagina.'),
};

export function SourceDialog() {
  const t = useTranslate();
  const editingId = useAppStore((state) => state.editingSourceId);
  const editing = useAppStore((state) => state.project?.sources.find((source) => source.id === editingId) ?? null);
  const { closeDialog, addSource, updateSource, notify } = useAppStore.getState();
  const styleId = useThesisStyle();
  const [form, setForm] = useState<Form>(() => toForm(editing ?? emptySource()));
  const [lookupText, setLookupText] = useState('');
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState('');
  // An answer that arrives after the dialog closed writes nothing.
  const open = useRef(true);
  useEffect(() => () => void (open.current = false), []);

  const set = (key: keyof Form, value: string) => setForm((current) => ({ ...current, [key]: value }));
  const kind = detectIdentifier(lookupText).kind;

  const lookup = async () => {
    if (!lookupText.trim() || busy) return;
    setBusy(true);
    setFailure('');
    try {
      const found: LookedUpSource = await lookupSource(lookupText);
      if (open.current) setForm(toForm(found));
    } catch (error) {
      const message = error instanceof Error ? error.message : String(error);
      if (open.current) {
        setFailure(message === ISBN_NOT_FOUND
          ? t('ISBN non trovato: compila i dati a mano.')
          : t('Ricerca non riuscita ({msg}). Controlla l’identificativo o compila a mano.', { msg: t(message) }));
      }
    } finally {
      if (open.current) setBusy(false);
    }
  };

  const save = () => {
    if (!form.title.trim()) {
      notify(t('Inserisci almeno il titolo'), 'warn');
      return;
    }
    // A refused save (frozen thesis) keeps what was typed on screen.
    const saved = editing ? updateSource(editing.id, fromForm(form)) : addSource(fromForm(form)) !== null;
    if (saved) closeDialog();
  };

  const fieldInput = (field: SourceField) => {
    const label = field === 'container' ? containerLabel(form.type) : SOURCE_FIELD_LABELS[field];
    const isPersons = field === 'editors';
    return (
      <Field key={field} label={t(label)} hint={isPersons ? t('Cognome, Nome; separati da punto e virgola') : undefined}>
        <input type={field === 'accessed' ? 'date' : 'text'} value={form[field]} onChange={(e) => set(field, e.target.value)} />
      </Field>
    );
  };

  const footer = (
    <>
      <button type="button" className="button" onClick={closeDialog}>
        {t('Annulla')}
      </button>
      <button type="button" className="button primary" onClick={save}>
        {editing ? t('Salva') : t('Aggiungi alla bibliografia')}
      </button>
    </>
  );
  return (
    <Modal title={editing ? t('Modifica fonte') : t('Nuova fonte')} onClose={closeDialog} footer={footer} wide>
      {!editing && (
        <form
          className="source-lookup"
          onSubmit={(event) => {
            event.preventDefault();
            void lookup();
          }}
        >
          <div className="button-row">
            <input
              data-autofocus
              type="text"
              value={lookupText}
              placeholder={t('Incolla un DOI, un ISBN o l’indirizzo di una pagina web')}
              aria-label={t('Incolla un DOI, un ISBN o l’indirizzo di una pagina web')}
              onChange={(e) => setLookupText(e.target.value)}
            />
            <button type="submit" className="button" disabled={!lookupText.trim() || busy}>
              {busy && <Loader2 size={14} className="spin" aria-hidden />} {t('Compila')}
            </button>
          </div>
          <p className="muted small">{kind ? t(KIND_HINTS[kind]) : t('Oppure compila i campi qui sotto.')}</p>
          {failure && <p className="notice is-error" role="alert">{failure}</p>}
        </form>
      )}
      <div className="thesis-settings-grid">
        <Field label={t('Tipo')}>
          <select value={form.type} onChange={(e) => set('type', e.target.value as SourceType)}>
            {SOURCE_TYPES.map((type) => (
              <option key={type.id} value={type.id}>
                {t(type.label)}
              </option>
            ))}
          </select>
        </Field>
        <Field label={t('Autori')} hint={t('Cognome, Nome; separati da punto e virgola')}>
          <input type="text" value={form.authors} placeholder={t('Levi, Primo; Calvino, Italo')} onChange={(e) => set('authors', e.target.value)} />
        </Field>
        <Field label={t('Titolo')}>
          <input type="text" value={form.title} onChange={(e) => set('title', e.target.value)} />
        </Field>
        {SOURCE_FIELDS[form.type].map(fieldInput)}
        <Field label={t('Nota personale')} hint={t('Non compare nella bibliografia')}>
          <input type="text" value={form.note} onChange={(e) => set('note', e.target.value)} />
        </Field>
      </div>
      {form.title.trim() && (
        <div className="source-preview">
          <p className="muted small">
            {t('Anteprima')} · {t(citationStyle(styleId).label)}
          </p>
          <Runs runs={formatReference({ ...fromForm(form), id: '', createdAt: 0 }, styleId)} />
        </div>
      )}
    </Modal>
  );
}
