// The composition root: every registration of the application is made here, once, before the
// frame is drawn. Feature modules only export what they offer. What the first screen does not
// show (dialogs, panels, settings tabs, document import) is loaded when it is first opened.
import { lazy, type ComponentType } from 'react';
import { setCommitHook } from '../document/commitHook';
import { addStoreSlice, type DialogId } from '../document/store';
import { registerSettingsTab } from '../document/thesisSettings/tabs';
import { commitEditor } from '../editor/activeEditor';
import { registerFrameFeatures } from '../editor/frameFeatures';
import { fileWriter, registerExportWriter } from '../export/formats';
import { FrozenBanner } from '../export/freeze/FrozenBanner';
import { ApprovedBanner } from '../export/review/ApprovedBanner';
import { addImageFiles } from '../editor/imageFiles';
import { registerPanel } from '../editor/panels/panelRegistry';
import { onChapterEdit, registerEditorBanner, registerEditorBar, registerEditorExtension, registerToolbarButton, registerToolbarGroup, setImageFileImporter } from '../editor/extensionPoints';
import { ProofreadExtension, RepetitionExtension } from '../language/proofing/ui/proofread';
import { AssistantToggle } from '../language/assistant/AssistantToggle';
import { createReviewSlice } from '../export/review/ui/reviewSlice';
import { noteUnreviewedEdit } from '../export/review/ui/reviewSteps';
import { i18nMark } from '../i18n';
import { registerBackgroundJob, type BackgroundJob } from './backgroundJobs';
import { startUpdateSchedule } from './update';
import { startTranslationScheduler } from '../language/ui/translationScheduler';
import { LanguageBar } from '../language/LanguageBar';
import { startActivityTracker } from '../voice/stats/ui/activityTracker';
import { ReadAloudExtension } from '../voice/reading/ui/readAloudHighlight';
import { stopReadAloud, toggleReadAloud } from '../voice/reading/ui/readAloud';
import { useReadAloud } from '../voice/reading/ui/readAloudStore';
import { VoiceToolbar } from '../voice/VoiceToolbar';
import { startTelegramSchedule } from '../messaging/ui/telegram';
import { stopDictation, toggleDictation } from '../voice/dictation/ui/dictation';
import { useDictation } from '../voice/dictation/ui/dictationStore';

/** A background job whose module loads when it first starts; stopped before that, it never starts. */
function laterJob(load: () => Promise<BackgroundJob>): BackgroundJob {
  return () => {
    let stop: (() => void) | null = null;
    let stopped = false;
    void load().then((start) => {
      if (!stopped) stop = start();
    });
    return () => {
      stopped = true;
      stop?.();
    };
  };
}

/** A component of a module loaded on first use. */
function later<M>(load: () => Promise<M>, name: keyof M): ComponentType {
  return lazy(async () => ({ default: (await load())[name] as ComponentType }));
}

/** The dialog of each store dialog id; an id without an entry shows nothing. */
export const DIALOGS: Partial<Record<DialogId, ComponentType>> = {
  settings: later(() => import('../document/thesisSettings/ThesisSettingsDialog'), 'ThesisSettingsDialog'),
  appSettings: later(() => import('./AppSettingsDialog'), 'AppSettingsDialog'),
  pdfImport: later(() => import('../editor/import/PdfImportDialog'), 'PdfImportDialog'),
  link: later(() => import('../editor/dialogs/LinkDialog'), 'LinkDialog'),
  video: later(() => import('../editor/dialogs/VideoDialog'), 'VideoDialog'),
  xref: later(() => import('../editor/dialogs/XrefDialog'), 'XrefDialog'),
  source: later(() => import('../research/SourceDialog'), 'SourceDialog'),
  cite: later(() => import('../research/CiteDialog'), 'CiteDialog'),
  imageImport: later(() => import('../research/ImageSearchDialog'), 'ImageSearchDialog'),
  imageEdit: later(() => import('../research/ImageEditorDialog'), 'ImageEditorDialog'),
  print: later(() => import('../export/PrintDialog'), 'PrintDialog'),
  export: later(() => import('../export/ExportDialog'), 'ExportDialog'),
  typography: later(() => import('../export/freeze/TypographyDialog'), 'TypographyDialog'),
  unfreeze: later(() => import('../export/freeze/UnfreezeDialog'), 'UnfreezeDialog'),
  review: later(() => import('../export/review/ReviewDialog'), 'ReviewDialog'),
  translationHelp: later(() => import('../language/TranslationHelpDialog'), 'TranslationHelpDialog'),
  surveys: later(() => import('../research/surveys/SurveysDialog'), 'SurveysDialog'),
  stats: later(() => import('../voice/stats/StatsDialog'), 'StatsDialog'),
  quiz: later(() => import('../voice/quiz/QuizDialog'), 'QuizDialog'),
  defense: later(() => import('../voice/quiz/DefenseDialog'), 'DefenseDialog'),
  transcripts: later(() => import('../voice/transcription/TranscriptsDialog'), 'TranscriptsDialog'),
  messaging: later(() => import('../messaging/MessagingDialog'), 'MessagingDialog'),
};

addStoreSlice(createReviewSlice);

registerPanel('notes', later(() => import('../editor/panels/NotesPanel'), 'NotesPanel'));
registerPanel('resources', later(() => import('../editor/panels/ResourcesPanel'), 'ResourcesPanel'));
registerPanel('images', later(() => import('../research/ImagesPanel'), 'ImagesPanel'));
registerPanel('links', later(() => import('../editor/panels/LinksPanel'), 'LinksPanel'));
registerPanel('sources', later(() => import('../research/SourcesPanel'), 'SourcesPanel'));
registerPanel('assistant', later(() => import('../language/assistant/AssistantPanel'), 'AssistantPanel'));

registerSettingsTab('tesi', later(() => import('../document/thesisSettings/ThesisDataTab'), 'ThesisDataTab'));
registerSettingsTab('pagina', later(() => import('../export/settings/PageSettingsTab'), 'PageSettingsTab'));
registerSettingsTab('intestazioni', later(() => import('../export/settings/HeadersSettingsTab'), 'HeadersSettingsTab'));
registerSettingsTab('dedica', later(() => import('../export/settings/DedicationSettingsTab'), 'DedicationSettingsTab'));
registerSettingsTab('obiettivi', later(() => import('../export/settings/GoalsSettingsTab'), 'GoalsSettingsTab'));
registerSettingsTab('bibliografia', later(() => import('../research/BibliographySettings'), 'BibliographySettings'));
registerSettingsTab('lingue', later(() => import('../language/LanguagesTab'), 'LanguagesTab'));
registerSettingsTab('scrittura', later(() => import('../language/WritingSettings'), 'WritingSettings'));
registerSettingsTab('voce', later(() => import('../voice/settings/VoiceSettings'), 'VoiceSettings'));
// The application's tab is also the thesis settings' last tab.
registerSettingsTab('app', later(() => import('./ServicesSettings'), 'ServicesSettings'));

registerExportWriter('pdf', { kind: 'preview', pdfaFirst: false });
registerExportWriter('pdfa', { kind: 'preview', pdfaFirst: true });
registerExportWriter('docx', fileWriter('docx', 'application/vnd.openxmlformats-officedocument.wordprocessingml.document', 'Word', async () => (await import('../export/docx')).exportDocx));
registerExportWriter('odt', fileWriter('odt', 'application/vnd.oasis.opendocument.text', 'OpenDocument', async () => (await import('../export/odt')).exportOdt));
registerExportWriter('epub', fileWriter('epub', 'application/epub+zip', 'EPUB', async () => (await import('../export/epub')).exportEpub));
registerExportWriter('html', fileWriter('html', 'text/html', 'HTML', async () => (await import('../export/htmlExport')).exportHtml));
registerExportWriter('md', fileWriter('md', 'text/markdown', 'Markdown', async () => (await import('../export/markdown')).exportMarkdown));
registerExportWriter('txt', fileWriter('txt', 'text/plain', i18nMark('Testo'), async () => (await import('../export/plainText')).exportText));

registerFrameFeatures({
  importDocument: (font) =>
    void import('../editor/import/importAction').then(({ importDocumentAction }) => importDocumentAction({ newProjectFont: font })),
  speechActive: () => useReadAloud.getState().active || useDictation.getState().active,
  stopSpeech: () => {
    stopReadAloud();
    stopDictation();
  },
  toggleReadAloud,
  toggleDictation,
});

registerEditorBanner(FrozenBanner);
registerEditorBanner(ApprovedBanner);
registerEditorBar(LanguageBar);

registerEditorExtension((ctx) => ProofreadExtension.configure({ getLang: ctx.viewLanguage }));
registerEditorExtension((ctx) => RepetitionExtension.configure({ getLang: ctx.viewLanguage }));
registerToolbarButton(AssistantToggle);
registerEditorExtension(() => ReadAloudExtension);
registerToolbarGroup(VoiceToolbar);

registerBackgroundJob('app', startUpdateSchedule);
registerBackgroundJob('app', startTelegramSchedule);
registerBackgroundJob('thesis', startTranslationScheduler);
registerBackgroundJob('thesis', laterJob(async () => (await import('../research/surveys/ui/surveyActions')).startSurveyDeadlineJob));
registerBackgroundJob('thesis', startActivityTracker);

setCommitHook(commitEditor);
setImageFileImporter(addImageFiles);
onChapterEdit((chapterId) => noteUnreviewedEdit(chapterId));
