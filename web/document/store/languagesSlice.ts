// The thesis's languages: which are written, which is on screen, their translations, and the
// state of the translations running.
import { projectWithPrimaryLanguage } from '../promoteLanguage';
import type { BlockTranslation, Chapter, ChapterTranslation, MetaTranslation, ThesisLanguages, TranslatableMetaField, TranslationSettings } from '../project';
import type { TranslationStatus } from '../translations';
import type { SliceCreator } from './state';

export const MAX_SECONDARY_LANGUAGES = 9;

export interface LanguagesSlice {
  /** The translation language on screen, or null for the reference text. */
  viewLang: string | null;
  translationStatus: Record<string, TranslationStatus>;

  setLanguages(languages: ThesisLanguages): void;
  promoteLanguage(language: string): void;
  updateTranslationSettings(patch: Partial<TranslationSettings>): void;
  setBlockTranslations(chapterId: string, language: string, blocks: Record<string, BlockTranslation | null>): void;
  setTitleTranslation(chapterId: string, language: string, title: string, titleHash: string, titleManual: boolean): void;
  setFieldTranslation(language: string, field: TranslatableMetaField, translation: MetaTranslation): void;
  setViewLang(language: string | null): void;
  setTranslationStatus(language: string, status: TranslationStatus): void;
}

declare module './state' {
  interface StoreSlices extends LanguagesSlice {}
}

export const LANGUAGES_OF_NEW_THESIS: Pick<LanguagesSlice, 'viewLang' | 'translationStatus'> = { viewLang: null, translationStatus: {} };

function cleanLanguages({ primary, secondary }: ThesisLanguages): ThesisLanguages {
  const kept: string[] = [];
  for (const code of secondary) {
    if (code && code !== primary && !kept.includes(code)) kept.push(code);
  }
  return { primary, secondary: kept.slice(0, MAX_SECONDARY_LANGUAGES) };
}

function ensureTranslation(chapter: Chapter, language: string): ChapterTranslation {
  return chapter.translations?.[language] ?? { title: '', titleHash: '', titleManual: false, blocks: {} };
}

function withTranslation(chapter: Chapter, language: string, translation: ChapterTranslation): Chapter {
  return { ...chapter, translations: { ...chapter.translations, [language]: translation } };
}

export const createLanguagesSlice: SliceCreator<LanguagesSlice> = (set, get, { mutateProject, mutateChapter }) => ({
  ...LANGUAGES_OF_NEW_THESIS,

  setLanguages(languages) {
    mutateProject((p) => ({ ...p, meta: { ...p.meta, languages: cleanLanguages(languages) } }), false);
  },

  promoteLanguage(language) {
    const accepted = mutateProject((p) => projectWithPrimaryLanguage(p, language));
    // The promoted language is now the reference text, which has no translation view.
    if (accepted && get().viewLang === language && get().project?.meta.languages.primary === language) {
      get().setViewLang(null);
    }
  },

  updateTranslationSettings(patch) {
    mutateProject((p) => ({ ...p, meta: { ...p.meta, translation: { ...p.meta.translation, ...patch } } }), false);
  },

  setBlockTranslations(chapterId, language, blocks) {
    mutateChapter(chapterId, (chapter) => {
      const translation = ensureTranslation(chapter, language);
      const next = { ...translation.blocks };
      for (const [id, block] of Object.entries(blocks)) {
        if (block === null) delete next[id];
        else next[id] = block;
      }
      return withTranslation(chapter, language, { ...translation, blocks: next });
    });
  },

  setTitleTranslation(chapterId, language, title, titleHash, titleManual) {
    mutateChapter(chapterId, (chapter) =>
      withTranslation(chapter, language, { ...ensureTranslation(chapter, language), title, titleHash, titleManual }),
    );
  },

  setFieldTranslation(language, field, translation) {
    mutateProject(
      (p) => ({
        ...p,
        metaTranslations: { ...p.metaTranslations, [language]: { ...p.metaTranslations[language], [field]: translation } },
      }),
      false,
    );
  },

  setViewLang(language) {
    set({ viewLang: language });
  },
  setTranslationStatus(language, status) {
    set((state) => ({ translationStatus: { ...state.translationStatus, [language]: status } }));
  },
});
