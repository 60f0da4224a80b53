// One export of the thesis in one language or in all of them, written only once every language
// has been produced: a failing writer leaves nothing half written.
import { saveFile, saveFilesToFolder, type NamedData } from '../document/fileAccess';
import type { Project } from '../document/project';
import { languageExportFileName, thesisLanguages } from './exportNames';
import type { ExportFormatId, FileWriter } from './formats';
import { projectForExport } from './prepare';

/** `lang` "all" writes one file per thesis language into a chosen folder. Where the files went (a path, a folder or `DOWNLOADED`), null when the user cancelled. */
export async function writeExport(project: Project, format: ExportFormatId, writer: FileWriter, lang: string): Promise<string | null> {
  const write = await writer.load();
  const languages = lang === 'all' ? thesisLanguages(project) : [lang];
  const files: NamedData[] = [];
  for (const language of languages) {
    files.push({ name: languageExportFileName(project, language, format), data: await write(projectForExport(project, language)), mime: writer.mime });
  }
  if (lang === 'all') return saveFilesToFolder(files);
  const [file] = files;
  return saveFile({ defaultName: file.name, filters: [writer.filter], data: file.data, mime: writer.mime });
}
