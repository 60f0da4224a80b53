// A loopback stand-in for a LanguageTool server's POST /v2/check, in the documented answer shape.
// Spelling matches come from the hunspell command with the system's dictionary of the language;
// grammar and style matches from a small fixed table of phrases. It records every form it receives,
// and a test may queue raw answers (a 429, a broken body) for the next requests.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';

const DICTIONARY_DIR = '/usr/share/hunspell';
const WORD = /[\p{L}\p{M}](?:[\p{L}\p{M}'’]*[\p{L}\p{M}])?/gu;

/** Phrases the fake flags, one per kind of rule a real server sends. */
export const FIXED_RULES = [
  { phrase: 'più migliore', id: 'PIU_MIGLIORE', issueType: 'grammar', category: 'GRAMMAR', replacements: ['migliore'] },
  { phrase: 'a livello di', id: 'A_LIVELLO_DI', issueType: 'style', category: 'STYLE', replacements: ['quanto a', 'per', 'in'] },
  { phrase: 'assolutamente', id: 'ENFASI', issueType: 'locale-violation', category: 'MISC', replacements: [] },
  { phrase: 'al fine di', id: 'AL_FINE_DI', issueType: 'uncategorized', category: 'REDUNDANCY', replacements: ['per'] },
  { phrase: 'molto molto', id: 'PAROLA_RIPETUTA', issueType: 'duplication', category: 'REPETITIONS_STYLE', replacements: ['molto'] },
  { phrase: 'ecc...', id: 'ECC_PUNTI', issueType: 'typographical', category: 'TYPOGRAPHY', replacements: ['ecc.', 'eccetera', 'e così via', 'etc.', 'ecc', 'e altro', 'e simili', 'e via dicendo'] },
];

function dictionaryFor(language) {
  const [base, region] = language.split('-');
  const candidates = [`${base}_${(region ?? base).toUpperCase()}`, ...fs.readdirSync(DICTIONARY_DIR).filter((f) => f.startsWith(`${base}_`)).map((f) => f.replace(/\.(aff|dic)$/, ''))];
  return candidates.find((name) => fs.existsSync(`${DICTIONARY_DIR}/${name}.dic`)) ?? null;
}

/** Misspelled words of a text with hunspell's suggestions, each word sent on its own line after "^". */
function hunspellMatches(text, language) {
  const dictionary = dictionaryFor(language);
  const words = [...text.matchAll(WORD)].filter((m) => !/\d/.test(m[0]));
  if (!dictionary || words.length === 0) return [];
  const run = spawnSync('hunspell', ['-d', `${DICTIONARY_DIR}/${dictionary}`, '-a'], {
    input: words.map((m) => `^${m[0]}`).join('\n') + '\n',
    encoding: 'utf8',
    env: { ...process.env, LANG: 'C.UTF-8', LC_ALL: 'C.UTF-8' },
  });
  const verdicts = run.stdout.split('\n').slice(1).join('\n').split('\n\n');
  return words.flatMap((m, i) => {
    const line = (verdicts[i] ?? '').trim().split('\n')[0];
    if (!line.startsWith('&') && !line.startsWith('#')) return [];
    const suggestions = line.startsWith('&') ? line.slice(line.indexOf(':') + 1).split(',').map((s) => s.trim()).filter(Boolean) : [];
    return [match(text, m.index, m[0].length, {
      message: 'Possibile errore di ortografia.',
      shortMessage: 'Errore di ortografia',
      replacements: suggestions,
      rule: { id: 'MORFOLOGIK_RULE_IT_IT', description: 'Possibile errore di ortografia', issueType: 'misspelling', category: { id: 'TYPOS', name: 'Possibile refuso' } },
    })];
  });
}

function fixedMatches(text) {
  const lower = text.toLowerCase();
  return FIXED_RULES.flatMap((rule) => {
    const found = [];
    for (let at = lower.indexOf(rule.phrase); at !== -1; at = lower.indexOf(rule.phrase, at + 1)) {
      found.push(match(text, at, rule.phrase.length, {
        message: `Regola ${rule.id}: «${text.slice(at, at + rule.phrase.length)}».`,
        shortMessage: '',
        replacements: rule.replacements,
        rule: { id: rule.id, description: rule.id, issueType: rule.issueType, category: { id: rule.category, name: rule.category } },
      }));
    }
    return found;
  });
}

function match(text, offset, length, { message, shortMessage, replacements, rule }) {
  const from = Math.max(0, offset - 20);
  return {
    message,
    shortMessage,
    replacements: replacements.map((value) => ({ value })),
    offset,
    length,
    context: { text: text.slice(from, offset + length + 20), offset: offset - from, length },
    sentence: text,
    rule,
  };
}

export function languageToolAnswer(text, language) {
  const matches = [...hunspellMatches(text, language), ...fixedMatches(text)].sort((a, b) => a.offset - b.offset);
  return {
    software: { name: 'LanguageTool', version: '6.5', apiVersion: 1 },
    language: { code: language, name: language },
    matches,
  };
}

export async function startLanguageToolFake() {
  const forms = [];
  const queued = [];
  const server = http.createServer((request, response) => {
    const chunks = [];
    request.on('data', (chunk) => chunks.push(chunk));
    request.on('end', () => {
      const cors = { 'Access-Control-Allow-Origin': '*', 'Access-Control-Allow-Headers': '*', 'Access-Control-Allow-Methods': 'POST, OPTIONS' };
      if (request.method === 'OPTIONS') {
        response.writeHead(204, cors);
        response.end();
        return;
      }
      const url = new URL(request.url ?? '/', 'http://127.0.0.1');
      if (request.method !== 'POST' || url.pathname !== '/v2/check') {
        response.writeHead(404, cors);
        response.end('not found');
        return;
      }
      const form = new URLSearchParams(Buffer.concat(chunks).toString('utf8'));
      forms.push({ form, headers: request.headers });
      const raw = queued.shift();
      if (raw) {
        response.writeHead(raw.status ?? 200, { ...cors, 'Content-Type': raw.contentType ?? 'text/plain' });
        response.end(raw.body ?? '');
        return;
      }
      const answer = languageToolAnswer(form.get('text') ?? '', form.get('language') ?? 'it');
      response.writeHead(200, { ...cors, 'Content-Type': 'application/json' });
      response.end(JSON.stringify(answer));
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}`,
    forms,
    /** The next request gets this answer instead of a check. */
    queue: (reply) => queued.push(reply),
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}
