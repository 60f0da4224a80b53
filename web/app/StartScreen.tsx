// What the frame shows while no thesis is open: a new thesis, the ways to open, import or
// recover one, the recent files and the UI language.
import { useEffect, useState } from 'react';
import { FileInput, FolderOpen, History, Lock, Settings, type LucideIcon } from 'lucide-react';
import { getAutosavePath, readAutosaveCopy, type AutosaveCopy } from '../document/autosave';
import { FONTS, fontById } from '../document/fonts';
import { createProject } from '../document/newProject';
import { listRecent, type RecentFile } from '../document/recent';
import { useAppStore } from '../document/store';
import { loadRecoveredCopy, openThesis, recoverAutosave } from '../document/thesisFile';
import { THESIS_TYPES } from '../document/thesisSettings/thesisTypes';
import { UI_LANGUAGES, getUiLanguage, setUiLanguage, uiLocale, useTranslate, useUiLanguage } from '../i18n';
import { languageOptions } from '../language/languages';
import { frameFeature } from '../editor/frameFeatures';
import { Field } from '../ui/Modal';
import { isDesktopApp } from '../shell/platform';
import { launchFilesTaken } from './useOpenFiles';

interface Autosaved extends AutosaveCopy {
  path: string | null;
}

/**
 * Read once each time the screen appears, on the desktop after the files of the launch are
 * open (null when the screen has gone meanwhile); a failed read just hides its card or list.
 */
async function loadStartData(shown: () => boolean): Promise<{ recent: RecentFile[]; autosaved: Autosaved } | null> {
  const desktop = isDesktopApp();
  if (desktop) await launchFilesTaken;
  if (!shown()) return null;
  const [recent, copy] = await Promise.all([
    desktop ? listRecent().catch(() => []) : Promise.resolve([]),
    readAutosaveCopy(),
  ]);
  return { recent, autosaved: { ...copy, path: desktop ? getAutosavePath() : null } };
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
      {/* A group, not a label: a label would pass every click inside it to the first card. */}
      <div className="field" role="radiogroup" aria-labelledby="start-font-label">
        <span className="field-label" id="start-font-label">
          {t('Font della tesi')}
        </span>
        <div className="font-cards">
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
        <span className="field-hint">
          {t('Tutto il testo che scrivi o incolli verrà convertito in questo font. Molti atenei chiedono Times New Roman 12 pt.')}
        </span>
      </div>
      <p className="font-preview" style={{ fontFamily: fontById(font).css }}>
        {t('Negli ultimi vent’anni il concetto di mobilità dolce è passato dai margini del dibattito urbanistico al centro delle politiche pubbliche.')}
      </p>
      <button type="button" className="button primary large" onClick={start}>
        {t('Inizia a scrivere')}
      </button>
    </section>
  );
}

interface StartActionProps {
  icon: LucideIcon;
  title: string;
  notes: (string | null | undefined)[];
  tooltip?: string | null;
  highlighted?: boolean;
  disabled?: boolean;
  onClick: () => void;
}

/** A card beside the new-thesis form: an icon, a title and a few lines under it. */
function StartAction({ icon: Icon, title, notes, tooltip, highlighted, disabled, onClick }: StartActionProps) {
  return (
    <button type="button" className={highlighted ? 'start-action highlighted' : 'start-action'} title={tooltip ?? undefined} disabled={disabled} onClick={onClick}>
      <Icon size={22} aria-hidden />
      <span>
        <strong>{title}</strong>
        {notes.map((note, index) => note && <small key={index} className={index > 0 ? 'path' : undefined}>{note}</small>)}
      </span>
    </button>
  );
}

function ImportCard({ font }: { font: string }) {
  const t = useTranslate();
  const importDocument = frameFeature('importDocument');
  return (
    <StartAction
      icon={FileInput}
      title={t('Importa da Word, PDF o Markdown')}
      notes={[t('I titoli diventano capitoli, il testo prende il font scelto')]}
      disabled={!importDocument}
      onClick={() => importDocument?.(font)}
    />
  );
}

function RecoverCard({ autosaved }: { autosaved: Autosaved }) {
  const t = useTranslate();
  const { project, encrypted, path } = autosaved;
  if (project) {
    const date = new Intl.DateTimeFormat(uiLocale(), { dateStyle: 'medium', timeStyle: 'short' }).format(project.updatedAt);
    return (
      <StartAction
        icon={History}
        highlighted
        title={t('Riprendi «{title}»', { title: project.meta.title || t('Tesi senza titolo') })}
        notes={[t('Copia automatica del {date}', { date }), path]}
        tooltip={path}
        onClick={() => loadRecoveredCopy(project, path)}
      />
    );
  }
  if (!encrypted) return null;
  return (
    <StartAction
      icon={Lock}
      highlighted
      title={t('Riprendi la tesi protetta')}
      notes={[t('Copia automatica cifrata: serve la password'), path]}
      tooltip={path}
      onClick={() => void recoverAutosave()}
    />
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
    void loadStartData(() => current).then((loaded) => current && loaded && setData(loaded));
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
          <StartAction
            icon={FolderOpen}
            title={t('Apri una tesi')}
            notes={[t('File .scriptor salvato in precedenza')]}
            onClick={() => void openThesis()}
          />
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
