// The dictionaries section of the writing settings: the imported dictionaries with their switch,
// the import from files and links, and the free dictionaries ready for the chosen language.
import { useState } from 'react';
import { Loader2, Trash2 } from 'lucide-react';
import { chooseFiles } from '../../document/fileAccess';
import { useAppSettings, type DictionaryInfo } from '../../document/settings';
import { useAppStore } from '../../document/store';
import { getUiLanguage, i18nMark, translate, uiLocale, useTranslate } from '../../i18n';
import { Field } from '../../ui/Modal';
import { languageName, languageOptions } from '../languages';
import { ExternalLink } from '../ServiceFields';
import { catalogueFor, catalogueInfoPage, catalogueLink, DICTIONARY_SOURCES, type CatalogueItem } from './catalogue';
import { importDictionaryFiles, importDictionaryUrl, readChosenDictionaryFiles, removeDictionary, updateDictionary, type ImportKind } from './importDictionaries';
import '../../assets/dictionaries.css';

const FILE_FILTERS = [{ name: 'Dizionari', extensions: ['dic', 'aff', 'dat', 'oxt', 'xpi', 'zip', 'txt', 'lst', 'csv', 'tsv', 'json'] }];

const KIND_LABELS: Record<ImportKind, string> = {
  auto: i18nMark('Riconosci dal formato'),
  spelling: i18nMark('Ortografia (parole corrette)'),
  thesaurus: i18nMark('Sinonimi e contrari'),
  antonyms: i18nMark('Solo contrari'),
};

/** What runs: 'files', 'link' or a catalogue address. */
type Running = string | null;
type Outcome = { ok: boolean; text: string } | null;

function countText(info: Pick<DictionaryInfo, 'kind' | 'count'>): string {
  const n = new Intl.NumberFormat(uiLocale()).format(Number(info.count) || 0);
  return info.kind === 'thesaurus' ? translate('{n} voci', { n }) : translate('{n} parole', { n });
}

const kindLabel = (kind: unknown): string => (kind === 'thesaurus' ? translate('Sinonimi e contrari') : translate('Ortografia'));

function DictionaryRow({ info }: { info: DictionaryInfo }) {
  const t = useTranslate();
  const enabled = info.enabled !== false;
  const state = enabled ? t('Attivo') : t('Spento');
  const details = [languageName(String(info.lang ?? '')), kindLabel(info.kind), countText(info)].join(' · ');
  return (
    <li className="dictionary-row">
      <input
        type="checkbox"
        role="switch"
        checked={enabled}
        title={state}
        aria-label={state}
        onChange={() => void updateDictionary(info.id, { enabled: !enabled })}
      />
      <div className="dictionary-text">
        <strong dir="auto">{String(info.name ?? info.id)}</strong>
        <span className="hint">{details}</span>
        <span className="hint dictionary-source" title={String(info.source ?? '')} dir="auto">
          {String(info.source ?? '')}
        </span>
      </div>
      <button type="button" className="icon-button" title={t('Elimina')} aria-label={t('Elimina')} onClick={() => void removeDictionary(info.id)}>
        <Trash2 size={14} aria-hidden />
      </button>
    </li>
  );
}

function thesisLanguages(languages: { primary: string; secondary: string[] } | undefined): string[] {
  return languages ? [languages.primary, ...languages.secondary].filter(Boolean) : [];
}

function catalogueName(item: CatalogueItem): string {
  const content = item.kind === 'thesaurus' ? translate('sinonimi e contrari') : translate('ortografia');
  return `${languageName(item.code)} — ${content} (${item.origin === 'hunspell' ? 'Hunspell' : 'LibreOffice'})`;
}

function Spinner({ on }: { on: boolean }) {
  return on ? <Loader2 size={12} className="spin" aria-hidden /> : null;
}

const FORMATS: [string, string][] = [
  ['Hunspell (.dic + .aff)', i18nMark('lo standard di LibreOffice, Firefox e Chrome: scegli entrambi i file, o solo il .dic se il .aff ha lo stesso nome nella stessa cartella.')],
  [i18nMark('Estensioni .oxt, .xpi e archivi .zip'), i18nMark('le estensioni di dizionario di LibreOffice e Firefox: Scriptor prende il dizionario e il thesaurus della lingua scelta.')],
  [i18nMark('Thesaurus MyThes (.dat)'), i18nMark('i sinonimi di LibreOffice (th_it_IT_v2.dat…); i contrari segnati come «(antonym)» o «(contrario)» vanno tra i contrari.')],
  [i18nMark('Tabelle .csv e .tsv'), i18nMark('una riga per parola: parola; sinonimi separati da | o virgola; contrari. Esempio: veloce;rapido|svelto;lento')],
  [i18nMark('Elenchi di sinonimi .txt'), i18nMark('«rapido, veloce, svelto» (parole equivalenti) oppure «auto => automobile, macchina».')],
  [i18nMark('Elenchi di parole .txt, .lst, .csv, .json'), i18nMark('una parola per riga: termini tecnici, nomi propri, glossari del corso.')],
  ['JSON', i18nMark('{"parola": {"synonyms": […], "antonyms": […]}} oppure un elenco di parole.')],
];

function FormatsHelp() {
  const t = useTranslate();
  const help = DICTIONARY_SOURCES.help;
  return (
    <details className="dictionary-formats">
      <summary>{t('Formati accettati e dove trovare altri dizionari')}</summary>
      <ul>
        {FORMATS.map(([title, text]) => (
          <li key={title}>
            <strong>{t(title)}</strong> — {t(text)}
          </li>
        ))}
      </ul>
      <div className="dictionary-links">
        <ExternalLink href={help.libreofficeExtensions}>LibreOffice Extensions</ExternalLink>
        <ExternalLink href={help.libreofficeDictionaries}>{t('Dizionari di LibreOffice (GitHub)')}</ExternalLink>
        <ExternalLink href={help.hunspellCollection}>{t('Raccolta Hunspell (GitHub)')}</ExternalLink>
        <ExternalLink href={help.firefoxAddons}>Firefox Add-ons</ExternalLink>
      </div>
      <p className="hint">
        {t('Da una pagina di GitHub basta incollare il link del file: Scriptor scarica la versione grezza. I dizionari restano sul tuo computer, nella cartella dei dati dell’app, e valgono per tutte le tesi.')}
      </p>
    </details>
  );
}

export function DictionariesPanel() {
  const t = useTranslate();
  const dictionaries = useAppSettings((state) => state.settings.customDicts);
  const languages = useAppStore((state) => state.project?.meta.languages);
  const ownLanguages = thesisLanguages(languages);
  const [lang, setLang] = useState(() => ownLanguages[0] ?? getUiLanguage());
  const [kind, setKind] = useState<ImportKind>('auto');
  const [link, setLink] = useState('');
  const [running, setRunning] = useState<Running>(null);
  const [outcome, setOutcome] = useState<Outcome>(null);

  const run = async (what: Running, work: () => Promise<DictionaryInfo[]>) => {
    if (running) return;
    setRunning(what);
    setOutcome(null);
    try {
      const added = await work();
      if (added.length) setOutcome({ ok: true, text: t('Aggiunto: {names}', { names: added.map((info) => `${info.name} (${countText(info)})`).join(', ') }) });
    } catch (error) {
      setOutcome({ ok: false, text: translate(error instanceof Error ? error.message : String(error)) });
    } finally {
      setRunning(null);
    }
  };
  const fromFiles = () =>
    run('files', async () => {
      const chosen = await chooseFiles(FILE_FILTERS);
      if (chosen.length === 0) return [];
      return importDictionaryFiles(await readChosenDictionaryFiles(chosen), { lang, kind });
    });
  const fromLink = () => {
    if (link.trim()) void run('link', () => importDictionaryUrl(link, { lang, kind }));
  };
  const items = catalogueFor(lang);
  const sources = new Set(dictionaries.map((info) => info.source));

  return (
    <section className="dictionaries-panel">
      <h3>{t('Dizionari personalizzati')}</h3>
      <p className="hint">
        {t('Carica dizionari di ortografia e di sinonimi e contrari in qualsiasi lingua, da un file o da un link web. Le parole dei dizionari di ortografia non vengono più segnalate da LanguageTool e permettono il controllo anche senza connessione; i sinonimi e i contrari compaiono nel pannello Assistente.')}
      </p>
      {dictionaries.length > 0 && (
        <ul className="dictionary-list">
          {dictionaries.map((info) => (
            <DictionaryRow key={info.id} info={info} />
          ))}
        </ul>
      )}
      <Field label={t('Lingua del dizionario')}>
        <select value={lang} onChange={(event) => setLang(event.target.value)}>
          {ownLanguages.length > 0 && (
            <optgroup label={t('Lingue della tesi')}>
              {ownLanguages.map((code) => (
                <option key={code} value={code}>
                  {languageName(code)}
                </option>
              ))}
            </optgroup>
          )}
          <optgroup label={t('Tutte le lingue')}>
            {languageOptions().map((option) => (
              <option key={option.code} value={option.code}>
                {option.name}
              </option>
            ))}
          </optgroup>
        </select>
      </Field>
      <Field label={t('Contenuto')}>
        <select value={kind} onChange={(event) => setKind(event.target.value as ImportKind)}>
          {(Object.keys(KIND_LABELS) as ImportKind[]).map((value) => (
            <option key={value} value={value}>
              {t(KIND_LABELS[value])}
            </option>
          ))}
        </select>
      </Field>
      <div className="dictionary-import">
        <button type="button" className="button" disabled={running !== null} onClick={() => void fromFiles()}>
          <Spinner on={running === 'files'} />
          {t('Carica da file…')}
        </button>
        <input
          type="url"
          value={link}
          placeholder="https://…/it_IT.dic"
          aria-label={t('Link web del dizionario')}
          spellCheck={false}
          onChange={(event) => setLink(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter') fromLink();
          }}
        />
        <button type="button" className="button" disabled={running !== null || !link.trim()} onClick={fromLink}>
          <Spinner on={running === 'link'} />
          {t('Scarica')}
        </button>
      </div>
      {outcome && (
        <p className={outcome.ok ? 'hint' : 'error-text'} role={outcome.ok ? 'status' : 'alert'}>
          {outcome.text}
        </p>
      )}
      <Field label={t('Dizionari liberi pronti per {lang}', { lang: languageName(lang) })}>
        {items.length === 0 ? (
          <p className="hint">
            {t('Per questa lingua non ci sono dizionari pronti: caricane uno da file o da un link. Per cinese e giapponese l’assistente con l’IA dà i risultati migliori.')}
          </p>
        ) : (
          <>
            <p className="hint">
              {t('Si scaricano da GitHub (progetto LibreOffice e raccolta Hunspell); ognuno ha la sua licenza libera, indicata nella pagina della fonte.')}
            </p>
            <ul className="dictionary-catalogue">
              {items.map((item) => {
                const address = catalogueLink(item);
                return (
                  <li key={address}>
                    <span>
                      {kindLabel(item.kind)} · {item.label}
                    </span>
                    <ExternalLink href={catalogueInfoPage(item)}>{t('Fonte e licenza')}</ExternalLink>
                    {sources.has(address) ? (
                      <span className="hint">{t('già aggiunto')}</span>
                    ) : (
                      <button
                        type="button"
                        className="button small"
                        disabled={running !== null}
                        onClick={() => void run(address, () => importDictionaryUrl(address, { lang: item.code, kind: item.kind, name: catalogueName(item) }))}
                      >
                        <Spinner on={running === address} />
                        {t('Aggiungi')}
                      </button>
                    )}
                  </li>
                );
              })}
            </ul>
          </>
        )}
      </Field>
      <FormatsHelp />
    </section>
  );
}
