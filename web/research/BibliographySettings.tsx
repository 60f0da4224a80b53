// The "bibliografia" tab of the thesis settings: citation style, bibliography title and scope,
// note numbering. A frozen thesis shows them without taking edits.
import { Field } from '../ui/Modal';
import { i18nMark, useTranslate } from '../i18n';
import { CITATION_STYLES, inlineCitation, noteCitation, type CitationStyle } from '../export/citations';
import { emptySource } from '../export/sources';
import type { ProjectMeta, Source } from '../document/project';
import { useAppStore } from '../document/store';
import { useMetaFields } from '../document/thesisSettings/useMetaFields';
import { Runs, useThesisStyle } from './ui/thesisStyle';
import './research.css';

const SAMPLE_BOOK: Source = {
  ...emptySource(),
  authors: [{ family: 'Levi', given: 'Primo' }],
  title: 'Se questo è un uomo',
  publisher: 'Einaudi',
  place: 'Torino',
  year: '1958',
};

function sample(style: CitationStyle, source: Source) {
  return style.kind === 'note' ? noteCitation(source, '23', style.id, 'full') : inlineCitation(source, '23', style.id);
}

function Choice<K extends 'bibliographyMode' | 'notesRestart'>({ label, name, options }: { label: string; name: K; options: [ProjectMeta[K], string][] }) {
  const t = useTranslate();
  const { meta, updateMeta, frozen } = useMetaFields();
  return (
    <fieldset className="settings-choice">
      <legend>{label}</legend>
      {options.map(([value, text]) => (
        <label key={value}>
          <input type="radio" name={name} checked={meta[name] === value} disabled={frozen} onChange={() => updateMeta({ [name]: value })} /> {t(text)}
        </label>
      ))}
    </fieldset>
  );
}

export function BibliographySettings() {
  const t = useTranslate();
  const { meta, updateMeta, bind, frozen } = useMetaFields();
  useThesisStyle();
  const source = useAppStore((state) => state.project?.sources[0]) ?? SAMPLE_BOOK;
  return (
    <div>
      <fieldset className="settings-choice">
        <legend>{t('Stile citazionale')}</legend>
        <p className="muted small">{t('Chiedi al relatore quale stile usare: si può cambiare in qualsiasi momento, tutte le citazioni si aggiornano.')}</p>
        {CITATION_STYLES.map((style) => (
          <label key={style.id} className={`style-card${meta.citationStyle === style.id ? ' is-chosen' : ''}`}>
            <input type="radio" name="citationStyle" checked={meta.citationStyle === style.id} disabled={frozen} onChange={() => updateMeta({ citationStyle: style.id })} />
            <strong>{t(style.label)}</strong>
            <span className="muted small">{t(style.hint)}</span>
            <Runs runs={sample(style, source)} className="style-sample" />
          </label>
        ))}
      </fieldset>
      <Field label={t('Titolo della bibliografia')}>
        <input type="text" {...bind('bibliographyTitle')} />
      </Field>
      <Choice label={t('Fonti in bibliografia')} name="bibliographyMode" options={[['cited', i18nMark('Solo quelle citate nel testo')], ['all', i18nMark('Tutte quelle inserite')]]} />
      <Choice label={t('Numerazione delle note')} name="notesRestart" options={[['chapter', i18nMark('Ricomincia a ogni capitolo')], ['continuous', i18nMark('Continua per tutta la tesi')]]} />
    </div>
  );
}
