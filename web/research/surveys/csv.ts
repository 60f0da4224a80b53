// The response table as a spreadsheet file and back: ";"-separated UTF-8 with a byte-order mark,
// the submission time in the system's local format, and the exclusion column last.
import { newId } from '../../document/newProject';
import type { Survey, SurveyColumn, SurveyResponse, SurveyValue } from '../../document/project';
import { emptyData, MANUAL_PREFIX } from './responses';

const SEPARATOR = ';';
const EXCLUDED_HEADER = 'Esclusa';
const EXCLUDED_HEADERS = new Set(['esclusa', 'excluded']);
const EXCLUDED_MARKS = new Set(['1', 'x', 'si', 'sì', 'yes', 'true']);

/* ---------- Local date-time text ---------- */

// Latin digits and a 24-hour clock, so that the text reads back the same in every locale.
const localFormat = () =>
  new Intl.DateTimeFormat(undefined, {
    year: 'numeric', month: '2-digit', day: '2-digit', hour: '2-digit', minute: '2-digit', second: '2-digit',
    hourCycle: 'h23', numberingSystem: 'latn',
  });

const DATE_FIELDS = ['year', 'month', 'day', 'hour', 'minute', 'second'] as const;
type DateField = (typeof DATE_FIELDS)[number];

export function localDateTimeText(time: number): string {
  return localFormat().format(new Date(time));
}

/** A text written by `localDateTimeText` read back; null when it is not one. */
export function parseLocalDateTime(text: string): number | null {
  const format = localFormat();
  const order = format.formatToParts(new Date(2000, 0, 1)).map((part) => part.type).filter((type): type is DateField => (DATE_FIELDS as readonly string[]).includes(type));
  const numbers = text.match(/\d+/g);
  if (!numbers || numbers.length !== order.length) return null;
  const field = Object.fromEntries(order.map((type, i) => [type, Number(numbers[i])])) as Record<DateField, number>;
  const date = new Date(field.year, field.month - 1, field.day, field.hour, field.minute, field.second);
  return format.format(date) === text.trim() ? date.getTime() : null;
}

/** The time of an exported cell: our own local text, else an ISO text, else none. */
export function parseSubmittedCell(text: string): number | null {
  const local = parseLocalDateTime(text);
  if (local !== null) return local;
  if (!/^\d{4}-\d{2}-\d{2}/.test(text.trim())) return null;
  const iso = Date.parse(text.trim());
  return Number.isFinite(iso) ? iso : null;
}

/* ---------- Writing ---------- */

const PLAIN_NUMBER = /^[+-]?\d+(?:[.,]\d+)?$/;
const FORMULA_START = /^[=+\-@\t\r]/;

/** A spreadsheet would run a cell that starts like a formula: such a text gets a leading apostrophe. */
function neutralised(text: string): string {
  return FORMULA_START.test(text) && !PLAIN_NUMBER.test(text) ? `'${text}` : text;
}

function csvCell(text: string): string {
  const safe = neutralised(text);
  return /[";\n\r,\t]/.test(safe) ? `"${safe.replace(/"/g, '""')}"` : safe;
}

export function valueCellText(value: SurveyValue | undefined): string {
  if (value === null || value === undefined) return '';
  return Array.isArray(value) ? value.join('; ') : String(value);
}

function rowCells(row: SurveyResponse, columns: SurveyColumn[]): string[] {
  return columns.map((column) => {
    if (column.key === '_submitted') return localDateTimeText(row.submittedAt);
    if (column.key === '_email') return row.email ?? '';
    return valueCellText(row.values[column.key]);
  });
}

export function surveyCsv(survey: Survey): string {
  const data = survey.data ?? emptyData(survey);
  const lines = [
    [...data.columns.map((column) => column.label), EXCLUDED_HEADER],
    ...data.rows.map((row) => [...rowCells(row, data.columns), row.excluded ? '1' : '']),
  ];
  return `\uFEFF${lines.map((cells) => cells.map(csvCell).join(SEPARATOR)).join('\r\n')}\r\n`;
}

export function surveyCsvName(survey: Survey): string {
  return `${survey.title.trim() || 'Indagine'}.csv`;
}

/* ---------- Reading ---------- */

const SEPARATORS = [';', '\t', ','];

/** How many pieces a separator makes of the first record, counting outside quotes only. */
function piecesOfFirstRecord(text: string, separator: string): number {
  let pieces = 1;
  let quoted = false;
  for (const char of text) {
    if (char === '"') quoted = !quoted;
    else if (!quoted && (char === '\n' || char === '\r')) break;
    else if (!quoted && char === separator) pieces++;
  }
  return pieces;
}

export function parseCsv(input: string): string[][] {
  const text = input.replace(/^\uFEFF/, '');
  let separator = SEPARATORS[0];
  for (const candidate of SEPARATORS.slice(1)) {
    if (piecesOfFirstRecord(text, candidate) > piecesOfFirstRecord(text, separator)) separator = candidate;
  }
  const rows: string[][] = [];
  let row: string[] = [];
  let cell = '';
  let quoted = false;
  const endCell = () => {
    row.push(cell);
    cell = '';
  };
  const endRow = () => {
    endCell();
    if (row.some((entry) => entry.trim() !== '')) rows.push(row);
    row = [];
  };
  for (let i = 0; i < text.length; i++) {
    const char = text[i];
    if (quoted) {
      if (char !== '"') cell += char;
      else if (text[i + 1] === '"') {
        cell += '"';
        i++;
      } else quoted = false;
    } else if (char === '"') quoted = true;
    else if (char === separator) endCell();
    else if (char === '\r' || char === '\n') {
      if (char === '\r' && text[i + 1] === '\n') i++;
      endRow();
    } else cell += char;
  }
  if (cell !== '' || row.length > 0) endRow();
  return rows;
}

/** A cell as written before neutralising: the apostrophe in front of a formula-like text goes. */
function restored(cell: string): string {
  return cell.startsWith("'") && FORMULA_START.test(cell.slice(1)) ? cell.slice(1) : cell;
}

function cellValue(text: string, column: SurveyColumn): SurveyValue {
  if (text === '') return null;
  if (column.kind === 'multi') return text.split(';').map((part) => part.trim()).filter((part) => part !== '');
  if (column.kind === 'number') {
    const number = Number(text.replace(',', '.'));
    return text.trim() !== '' && Number.isFinite(number) ? number : text;
  }
  return text;
}

/**
 * The survey with its rows replaced by those of a CSV text, and how many there are; null when
 * the text holds no data row or no header names one of the survey's columns.
 */
export function withImportedCsv(survey: Survey, text: string, now = Date.now()): { survey: Survey; count: number } | null {
  const lines = parseCsv(text).map((cells) => cells.map(restored));
  if (lines.length < 2) return null;
  const data = survey.data ?? emptyData(survey);
  const header = lines[0].map((cell) => cell.trim());
  const columnAt = header.map((label) => data.columns.find((column) => column.label === label));
  if (!columnAt.some(Boolean)) return null;
  const excludedAt = header.findIndex((label) => EXCLUDED_HEADERS.has(label.toLowerCase()));
  const rows = lines.slice(1).map((cells, i): SurveyResponse => {
    const row: SurveyResponse = { id: data.rows[i]?.id ?? MANUAL_PREFIX + newId(), submittedAt: now, values: {}, edited: true, excluded: false };
    cells.forEach((cell, c) => {
      const column = columnAt[c];
      if (!column) return;
      if (column.key === '_submitted') row.submittedAt = parseSubmittedCell(cell) ?? now;
      else if (column.key === '_email') {
        if (cell) row.email = cell;
      } else row.values[column.key] = cellValue(cell, column);
    });
    row.excluded = excludedAt >= 0 && EXCLUDED_MARKS.has((cells[excludedAt] ?? '').trim().toLowerCase());
    return row;
  });
  return { survey: { ...survey, data: { ...data, rows } }, count: rows.length };
}
