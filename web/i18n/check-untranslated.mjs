// Fails when a table still shows Italian: an English text left as its Italian key (names and
// abbreviations aside), or a text that quotes another text of the interface in «» without
// quoting that text's own translation (a menu renamed in one place and not in the other).
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const tablesDir = path.join(path.dirname(fileURLToPath(import.meta.url)), 'tables');
// The same in English: names, formats, abbreviations and words English took from Italian.
const SAME_IN_ENGLISH = new Set([
  'Account: {email}', 'App', 'Audio', 'Claude (Anthropic)', 'Client secret', 'DOI', 'E-mail', 'File', 'ISBN', 'Levi, Primo; Calvino, Italo', 'LibreOffice (.odt)', 'Markdown (.md)', 'PD', 'PDF', 'PDF/A',
  'Password', 'Prof. …', 'Video', 'Volume', 'Word (.docx)', 'Zoom', 'eBook (.epub)',
  '{h} h', '{h} h {m} min', '{n} min',
  'online', 'OpenAI',
]);
// Quoted names that stay Italian in every language: folders the application creates.
const FOLDER_NAMES = new Set(['Revisione', 'Backup']);
// Quoted words of two senses: «Paragrafo» is the section style there, a survey's long answer as a text of its own.
const TWO_SENSES = new Set(['Paragrafo']);

const languages = fs.readdirSync(tablesDir).filter((name) => name.endsWith('.json')).map((name) => name.slice(0, -'.json'.length));
const table = (lang) => JSON.parse(fs.readFileSync(path.join(tablesDir, `${lang}.json`), 'utf8'));

const problems = [];
for (const [key, value] of Object.entries(table('en'))) {
  if (value === key && !SAME_IN_ENGLISH.has(key)) problems.push(`en: ${JSON.stringify(key)} is not translated`);
}
for (const lang of languages) {
  const entries = table(lang);
  for (const [key, value] of Object.entries(entries)) {
    for (const [, quoted] of key.matchAll(/«([^»]+)»/g)) {
      const translation = entries[quoted];
      if (translation !== undefined && !FOLDER_NAMES.has(quoted) && !TWO_SENSES.has(quoted) && !value.includes(translation)) {
        problems.push(`${lang}: ${JSON.stringify(key)} quotes «${quoted}» but not its translation ${JSON.stringify(translation)}`);
      }
    }
  }
}
if (problems.length) {
  console.error(problems.join('\n'));
  process.exit(1);
}
console.log('i18n: no Italian left in the tables');
