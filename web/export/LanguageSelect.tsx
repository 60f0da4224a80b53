// The chooser of the thesis language an output is made in, shared by printing and exporting.
import type { Project } from '../document/project';
import { translationPercent } from '../document/translations';
import { useTranslate } from '../i18n';
import { languageName } from '../language/languages';
import { thesisLanguages } from './prepare';

export const ALL_LANGUAGES = 'all';

export interface LanguageSelectProps {
  project: Project;
  value: string;
  onChange: (lang: string) => void;
  /** Offers one more choice, every language at once ("all"). */
  allowAll?: boolean;
}

export function LanguageSelect({ project, value, onChange, allowAll }: LanguageSelectProps) {
  const t = useTranslate();
  const languages = thesisLanguages(project);
  if (languages.length < 2) return null;
  const primary = project.meta.languages.primary;
  const chosen = value === ALL_LANGUAGES ? languages : [value];
  const incomplete = chosen.filter((lang) => translationPercent(project, lang) < 100);
  return (
    <span className="language-select">
      <label>
        <span>{t('Lingua')}</span>
        <select aria-label={t('Lingua')} value={value} onChange={(event) => onChange(event.target.value)}>
          {languages.map((lang) => (
            <option key={lang} value={lang}>
              {`${languageName(lang)} · ${lang === primary ? t('principale') : `${translationPercent(project, lang)}%`}`}
            </option>
          ))}
          {allowAll && <option value={ALL_LANGUAGES}>{t('Tutte le lingue ({n} file)', { n: languages.length })}</option>}
        </select>
      </label>
      {incomplete.length > 0 && (
        <span className="language-select-warning" role="note">
          {t('Traduzione non completa in: {langs}. Le parti mancanti restano nella lingua principale.', {
            langs: incomplete.map((lang) => languageName(lang)).join(', '),
          })}
        </span>
      )}
    </span>
  );
}
