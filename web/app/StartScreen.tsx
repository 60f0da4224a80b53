// What the frame shows while no thesis is open: a new thesis, the ways to open, import or
// recover one, the recent files and the UI language.
import { useEffect, useState } from 'react';
import { FileInput, FolderOpen, History, Lock, Settings } from 'lucide-react';
import { getAutosavePath, readAutosave, readAutosaveProject } from '../document/autosave';
import { isEncrypted } from '../document/envelope';
import { FONTS, fontById } from '../document/fonts';
import { createProject, type Project } from '../document/project';
import { listRecent, type RecentFile } from '../document/recent';
import { useAppStore } from '../document/store';
import { openThesis, recoverAutosave } from '../document/thesisFile';
import { THESIS_TYPES } from '../document/thesisSettings/thesisTypes';
import { UI_LANGUAGES, getUiLanguage, setUiLanguage, uiLocale, useTranslate, useUiLanguage } from '../i18n';
import { languageOptions } from '../language/languages';
import { frameFeature } from './frameFeatures';
import { Field } from './Modal';
import { isDesktopApp } from './platform';

interface Autosaved {
  project: Project | null;
  encrypted: boolean;
  path: string | null;
}

/** Read once each time the screen appears; a failed read just hides its card or list. */
async function loadStartData(): Promise<{ recent: RecentFile[]; autosaved: Autosaved }> {
  const desktop = isDesktopApp();
  const [recent, text, project] = await Promise.all([
    desktop ? listRecent().catch(() => []) : Promise.resolve([]),
    readAutosave(),
    readAutosaveProject(),
  ]);
  const encrypted = text !== null && isEncrypted(text);
  return { recent, autosaved: { project, encrypted, path: desktop ? getAutosavePath() : null } };
}

// The frame is re-created when the UI language changes, so the thesis language starts
// from the language just chosen.
function NewThesisCard({ font, setFont }: { font: string; setFont: (id: string) => void }) {
  const t = useTranslate();
  const load = useAppStore((state) => state.load);
  const [title, setTitle] = useState('');
  const [author, setAuthor] = useState('');
  const [thesisType, setThesisType] = useState(THESIS_TYPES[1]);
  const [language, setLanguage] = useState(getUiLanguage);

  const start = () => {
    const project = createProject({
      title: title.trim(),
      author: author.trim(),
      thesisType: t(thesisType),
      font,
      languages: { primary: language, secondary: [] },
    });
    load(project, null);
  };

  return (
    <section className="start-card start-new">
      <h2>{t('Nuova tesi')}</h2>
      <Field label={t('Titolo')}>
        <input type="text" value={title} autoFocus placeholder={t('Puoi cambiarlo quando vuoi')} onChange={(e) => setTitle(e.target.value)} />
      </Field>
      <Field label={t('Il tuo nome')}>
        <input type="text" value={author} onChange={(e) => setAuthor(e.target.value)} />
      </Field>
      <div className="field-row">
        <Field label={t('Tipo')}>
          <select value={thesisType} onChange={(e) => setThesisType(e.target.value)}>
            {THESIS_TYPES.map((type) => (
              <option key={type} value={type}>
                {t(type)}
              </option>
            ))}
          </select>
        </Field>
        <Field label={t('Lingua della tesi')}>
          <select value={language} onChange={(e) => setLanguage(e.target.value)}>
            {languageOptions().map((option) => (
              <option key={option.code} value={option.code}>
                {option.native && option.native !== option.name ? `${option.name} — ${option.native}` : option.name}
              </option>
            ))}
          </select>
        </Field>
      </div>
      <Field
        label={t('Font della tesi')}
        hint={t('Tutto il testo che scrivi o incolli verrà convertito in questo font. Molti atenei chiedono Times New Roman 12 pt.')}
      >
        <div className="font-cards" role="radiogroup">
          {FONTS.map((entry) => (
            <button
              key={entry.id}
              type="button"
              role="radio"
              aria-checked={entry.id === font}
              className={entry.id === font ? 'font-card selected' : 'font-card'}
              onClick={() => setFont(entry.id)}
            >
              <span className="font-sample" style={{ fontFamily: entry.css }}>
                Aa
              </span>
              <span className="font-label">{entry.label}</span>
            </button>
          ))}
        </div>
      </Field>
      <p className="font-preview" style={{ fontFamily: fontById(font).css }}>
        {t('Negli ultimi vent’anni il concetto di mobilità dolce è passato dai margini del dibattito urbanistico al centro delle politiche pubbliche.')}
      </p>
      <button type="button" className="button primary large" onClick={start}>
        {t('Inizia a scrivere')}
      </button>
    </section>
  );
}

function ImportCard({ font }: { font: string }) {
  const t = useTranslate();
  const importDocument = frameFeature('importDocument');
  return (
    <button type="button" className="start-action" disabled={!importDocument} onClick={() => importDocument?.(font)}>
      <FileInput size={22} aria-hidden />
      <span>
        <strong>{t('Importa da Word, PDF o Markdown')}</strong>
        <small>{t('I titoli diventano capitoli, il testo prende il font scelto')}</small>
      </span>
    </button>
  );
}

function RecoverCard({ autosaved }: { autosaved: Autosaved }) {
  const t = useTranslate();
  const load = useAppStore((state) => state.load);
  const { project, encrypted, path } = autosaved;
  if (project) {
    const date = new Intl.DateTimeFormat(uiLocale(), { dateStyle: 'medium', timeStyle: 'short' }).format(project.updatedAt);
    return (
      <button type="button" className="start-action highlighted" title={path ?? undefined} onClick={() => load(project, path)}>
        <History size={22} aria-hidden />
        <span>
          <strong>{t('Riprendi «{title}»', { title: project.meta?.title || t('Tesi senza titolo') })}</strong>
          <small>{t('Copia automatica del {date}', { date })}</small>
          {path && <small className="path">{path}</small>}
        </span>
      </button>
    );
  }
  if (!encrypted) return null;
  return (
    <button type="button" className="start-action highlighted" title={path ?? undefined} onClick={() => void recoverAutosave()}>
      <Lock size={22} aria-hidden />
      <span>
        <strong>{t('Riprendi la tesi protetta')}</strong>
        <small>{t('Copia automatica cifrata: serve la password')}</small>
        {path && <small className="path">{path}</small>}
      </span>
    </button>
  );
}

export function StartScreen() {
  const t = useTranslate();
  const openDialog = useAppStore((state) => state.openDialog);
  const uiLang = useUiLanguage((state) => state.lang);
  const [font, setFont] = useState('times');
  const [data, setData] = useState<{ recent: RecentFile[]; autosaved: Autosaved } | null>(null);

  useEffect(() => {
    let current = true;
    void loadStartData().then((loaded) => current && setData(loaded));
    return () => {
      current = false;
    };
  }, []);

  return (
    <div className="start-screen">
      <header className="start-header">
        <img src="/favicon.svg" width={64} height={64} alt="" />
        <div className="start-brand">
          <h1>Scriptor</h1>
          <p>{t('Il tuo percorso, la tua tesi.')}</p>
        </div>
        <div className="start-tools">
          <button type="button" className="button" title={t('Impostazioni dell’app')} onClick={() => openDialog('appSettings')}>
            <Settings size={16} aria-hidden />
            {t('Impostazioni')}
          </button>
          <select aria-label={t('Lingua dell’app')} value={uiLang} onChange={(e) => void setUiLanguage(e.target.value)}>
            {UI_LANGUAGES.map((language) => (
              <option key={language.id} value={language.id}>
                {language.native}
              </option>
            ))}
          </select>
        </div>
      </header>
      <div className="start-columns">
        <NewThesisCard font={font} setFont={setFont} />
        <aside className="start-side">
          <button type="button" className="start-action" onClick={() => void openThesis()}>
            <FolderOpen size={22} aria-hidden />
            <span>
              <strong>{t('Apri una tesi')}</strong>
              <small>{t('File .scriptor salvato in precedenza')}</small>
            </span>
          </button>
          <ImportCard font={font} />
          {data && <RecoverCard autosaved={data.autosaved} />}
          {data && data.recent.length > 0 && (
            <section className="start-recent">
              <h3>{t('Aperte di recente')}</h3>
              {data.recent.map((entry) => (
                <button key={entry.path} type="button" className="recent-entry" title={entry.path} onClick={() => void openThesis(entry.path)}>
                  <strong>{entry.title || t('Senza titolo')}</strong>
                  <small className="path">{entry.path}</small>
                </button>
              ))}
            </section>
          )}
        </aside>
      </div>
    </div>
  );
}
