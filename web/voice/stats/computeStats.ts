// Every figure of the statistics dialog and its report, derived from the thesis's statistics
// record and its text. Damaged or hand-edited records are read leniently: a key that is not a
// real local hour is skipped, a count that is not a positive number counts as 0.
import type { ExportRecord, LangStats, Project } from '../../document/project';
import { buildOutline, chapterStats, countWords, docText, walkNodes, wordsPerPage } from '../../document/text';
import { languageProgress, projectInLanguage } from '../../document/translations';
import { dayKey } from '../../document/writingStats';
import { figuresToCheck } from '../../export/figureLicenses';
import { countNotes } from '../../export/notes';
import { monthLabel } from './formats';
import { STOP_WORDS } from './stopWords';

export interface DayFigures {
  day: string;
  seconds: number;
  added: number;
  removed: number;
}

export interface TimeAndWords {
  seconds: number;
  added: number;
}

export interface MonthFigures extends TimeAndWords {
  key: string;
  label: string;
}

export interface TranslationFigures {
  blocks: number;
  translated: number;
  automatic: number;
  manual: number;
  outdated: number;
  pending: number;
  coverage: number;
}

export interface ChapterFigures {
  title: string;
  number: string;
  words: number;
  pages: number;
}

export interface WritingStatsSummary {
  createdAt: number;
  finalAt: number | null;
  firstActivity: number | null;
  lastActivity: number | null;
  spanDays: number;
  activeSeconds: number;
  activeDays: number;
  avgSecondsPerActiveDay: number;
  currentStreak: number;
  longestStreak: number;
  bestDay: DayFigures | null;
  wordsAdded: number;
  wordsRemoved: number;
  wordsPerHour: number;
  byWeekday: TimeAndWords[];
  byHour: TimeAndWords[];
  byMonth: MonthFigures[];
  heat: number[][];
  days: DayFigures[];
  timeline: { day: string; words: number }[];
  bestWeekday: number | null;
  bestHourRange: [number, number] | null;
  projection: { date: number; perDay: number } | null;
  words: number;
  characters: number;
  pages: number;
  sentences: number;
  avgSentence: number;
  gulpease: number;
  readingMinutes: number;
  chapters: ChapterFigures[];
  topWords: { word: string; count: number }[];
  figures: number;
  unverifiedFigures: number;
  footnotes: number;
  citations: number;
  sources: number;
  citedSources: number;
  links: number;
  xrefs: number;
  exports: ExportRecord[];
  lang: string;
  isPrimary: boolean;
  translation: TranslationFigures | null;
}

export interface LanguageRow {
  lang: string;
  isPrimary: boolean;
  words: number;
  pages: number;
  characters: number;
  activeSeconds: number;
  wordsAdded: number;
  translation: TranslationFigures | null;
}

const DAY_MS = 86_400_000;
const MAX_TIMELINE_DAYS = 2000;
const MAX_MONTHS = 61;
const PROJECTION_DAYS = 15;
const TOP_WORDS = 12;
const NO_WORD_LIST = new Set(['zh', 'ja', 'th', 'lo', 'km', 'my']);
const ELIDING = new Set(['it', 'fr']);
const ELISION = /^[ldcsmtvjnq]['’]/u;
const WORD = /\p{L}[\p{L}’'-]*/gu;
const SENTENCE_END = /[.!?…]+(?=\s|$)|[。！？]+/gu;
const NOT_LETTER = /['’-]/g;

/* ---------- Calendar ---------- */

const count = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : 0);

/** Local midnight of the given day plus n calendar days: days of 23 or 25 hours stay one day. */
export function addDays(date: Date, n: number): Date {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() + n);
}

const HOUR_KEY = /^(\d{4})-(\d{2})-(\d{2})T(\d{2})$/;
const DAY_KEY = /^(\d{4})-(\d{2})-(\d{2})$/;

/** The local start of an hour key, or null for a key that names no real hour. */
function parseHourKey(key: string): Date | null {
  const m = HOUR_KEY.exec(key);
  if (!m) return null;
  const [y, mo, d, h] = m.slice(1).map(Number);
  const date = new Date(y, mo - 1, d, h);
  return date.getFullYear() === y && date.getMonth() === mo - 1 && date.getDate() === d && h < 24 ? date : null;
}

/** Local midnight of a day key, or null for a key that names no real day. */
function parseDayKey(key: string): Date | null {
  const m = DAY_KEY.exec(key);
  if (!m) return null;
  const [y, mo, d] = m.slice(1).map(Number);
  const date = new Date(y, mo - 1, d);
  return date.getFullYear() === y && date.getMonth() === mo - 1 && date.getDate() === d ? date : null;
}

const weekdayOf = (date: Date): number => (date.getDay() + 6) % 7;
const monthKey = (date: Date): string => dayKey(date).slice(0, 7);
const startOfToday = (): Date => addDays(new Date(), 0);

/* ---------- Time: buckets, days, months, streaks ---------- */

interface Activity {
  firstActivity: number | null;
  lastActivity: number | null;
  activeSeconds: number;
  wordsAdded: number;
  wordsRemoved: number;
  byWeekday: TimeAndWords[];
  byHour: TimeAndWords[];
  heat: number[][];
  months: Map<string, TimeAndWords>;
  days: DayFigures[];
}

/** A valid day of the record with its running sums; the calendar facts are worked out once per day. */
interface DayTally extends DayFigures {
  weekday: number;
  /** Hours of the day are its clock hours, except on a day the clock changes. */
  regular: boolean;
  date: Date;
  booked: boolean;
}

function dayTally(day: string): DayTally | null {
  const date = parseDayKey(day);
  if (!date) return null;
  const regular = addDays(date, 1).getTime() - date.getTime() === DAY_MS;
  return { day, seconds: 0, added: 0, removed: 0, weekday: weekdayOf(date), regular, date, booked: false };
}

/** The clock hour a bucket of the day stands for; an hour skipped by the spring change reads as the one after. */
function bucketHour(day: DayTally, hour: number): number {
  if (day.regular) return hour;
  return new Date(day.date.getFullYear(), day.date.getMonth(), day.date.getDate(), hour).getHours();
}

const digit = (key: string, at: number): number => {
  const code = key.charCodeAt(at) - 48;
  return code >= 0 && code <= 9 ? code : Number.NaN;
};

/** The hour 0..23 of a key shaped "…THH" (its day is checked once per day), or −1. */
function hourOfKey(key: string): number {
  if (key.length !== 13 || key[10] !== 'T') return -1;
  const hour = digit(key, 11) * 10 + digit(key, 12);
  return hour < 24 ? hour : -1;
}

function readBuckets(buckets: LangStats['buckets']): Activity {
  const zeros = (n: number): TimeAndWords[] => Array.from({ length: n }, () => ({ seconds: 0, added: 0 }));
  const activity: Activity = {
    firstActivity: null, lastActivity: null, activeSeconds: 0, wordsAdded: 0, wordsRemoved: 0,
    byWeekday: zeros(7), byHour: zeros(24), heat: Array.from({ length: 7 }, () => Array<number>(24).fill(0)),
    months: new Map(), days: [],
  };
  // A bucket key is its local day and hour, so the work per bucket is a lookup of its day.
  const days = new Map<string, DayTally | null>();
  let first: string | null = null, last: string | null = null;
  const record = buckets ?? {};
  // for…in, not Object.entries: a record of years of hours would first be copied into as many pairs.
  for (const key in record) {
    const bucket = record[key];
    const clockHour = hourOfKey(key);
    if (clockHour < 0 || !Object.hasOwn(record, key) || !bucket || typeof bucket !== 'object') continue;
    const dayKeyText = key.slice(0, 10);
    let day = days.get(dayKeyText);
    if (day === undefined) days.set(dayKeyText, (day = dayTally(dayKeyText)));
    if (!day) continue;
    const s = count(bucket.s), a = count(bucket.a), r = count(bucket.r);
    if (s > 0 || a > 0) {
      if (first === null || key < first) first = key;
      if (last === null || key > last) last = key;
    }
    activity.activeSeconds += s;
    activity.wordsAdded += a;
    activity.wordsRemoved += r;
    const hour = bucketHour(day, clockHour);
    activity.byWeekday[day.weekday].seconds += s;
    activity.byWeekday[day.weekday].added += a;
    activity.byHour[hour].seconds += s;
    activity.byHour[hour].added += a;
    activity.heat[day.weekday][hour] += s;
    day.seconds += s;
    day.added += a;
    day.removed += r;
    day.booked = true;
  }
  activity.firstActivity = first === null ? null : parseHourKey(first)!.getTime();
  activity.lastActivity = last === null ? null : parseHourKey(last)!.getTime();
  const tallies = [...days.values()].filter((day): day is DayTally => day?.booked === true).sort((x, y) => (x.day < y.day ? -1 : 1));
  for (const { day, seconds, added } of tallies) {
    const month = activity.months.get(day.slice(0, 7)) ?? { seconds: 0, added: 0 };
    activity.months.set(day.slice(0, 7), { seconds: month.seconds + seconds, added: month.added + added });
  }
  activity.days = tallies.map(({ day, seconds, added, removed }) => ({ day, seconds, added, removed }));
  return activity;
}

const isActive = (day: DayFigures): boolean => day.seconds >= 60 || day.added > 0;

/** Days since 1 January 1970 of a valid day key: calendar days follow one another by 1, whatever the clock does. */
function dayNumber(day: string): number {
  return Date.UTC(Number(day.slice(0, 4)), Number(day.slice(5, 7)) - 1, Number(day.slice(8, 10))) / DAY_MS;
}

function longestStreak(activeDays: readonly string[]): number {
  let longest = 0;
  let run = 0;
  let previous = Number.NaN;
  for (const day of activeDays) {
    const number = dayNumber(day);
    run = number === previous + 1 ? run + 1 : 1;
    longest = Math.max(longest, run);
    previous = number;
  }
  return longest;
}

function currentStreak(active: ReadonlySet<string>): number {
  let day = startOfToday();
  if (!active.has(dayKey(day))) day = addDays(day, -1);
  let streak = 0;
  while (active.has(dayKey(day))) {
    streak++;
    day = addDays(day, -1);
  }
  return streak;
}

/** One entry per month from the thesis's creation to the final export (or now), the latest 61. */
function monthsOf(months: Map<string, TimeAndWords>, createdAt: number, end: number): MonthFigures[] {
  const last = new Date(end);
  const created = new Date(createdAt);
  const span = (last.getFullYear() - created.getFullYear()) * 12 + last.getMonth() - created.getMonth();
  const entries = Math.min(MAX_MONTHS, Math.max(0, span) + 1);
  return Array.from({ length: entries }, (_, i) => {
    const date = new Date(last.getFullYear(), last.getMonth() - (entries - 1 - i), 1);
    const sums = months.get(monthKey(date)) ?? { seconds: 0, added: 0 };
    return { key: monthKey(date), label: monthLabel(date.getFullYear(), date.getMonth()), ...sums };
  });
}

/** The thesis's total day by day, the latest 2,000 days ending today; a day without a record repeats the last one. */
function timelineOf(daily: LangStats['daily']): { day: string; words: number }[] {
  const recorded = new Map<string, number>();
  for (const [key, words] of Object.entries(daily ?? {})) if (parseDayKey(key)) recorded.set(key, count(words));
  if (recorded.size === 0) return [];
  const keys = [...recorded.keys()].sort();
  const today = startOfToday();
  const earliest = parseDayKey(keys[0])!;
  const firstShown = addDays(today, -(MAX_TIMELINE_DAYS - 1));
  const start = earliest > firstShown ? earliest : firstShown;
  // The total carried into the window is the last one recorded before it.
  let words = 0;
  const startKey = dayKey(start);
  for (const key of keys) if (key < startKey) words = recorded.get(key)!;
  const timeline: { day: string; words: number }[] = [];
  for (let day = start; day <= today; day = addDays(day, 1)) {
    const key = dayKey(day);
    words = recorded.get(key) ?? words;
    timeline.push({ day: key, words });
  }
  return timeline;
}

function projectionOf(timeline: readonly { words: number }[], goal: number, words: number): WritingStatsSummary['projection'] {
  if (!(goal > words) || timeline.length <= 1) return null;
  const recent = timeline.slice(-PROJECTION_DAYS);
  const perDay = (recent[recent.length - 1].words - recent[0].words) / Math.max(1, recent.length - 1);
  if (perDay <= 0) return null;
  return { date: addDays(startOfToday(), Math.ceil((goal - words) / perDay)).getTime(), perDay };
}

/** The first index holding the largest value of score. */
function firstBest(length: number, score: (i: number) => number): number {
  let best = 0;
  for (let i = 1; i < length; i++) if (score(i) > score(best)) best = i;
  return best;
}

/* ---------- Text ---------- */

function countOf(text: string, pattern: RegExp): number {
  return text.match(pattern)?.length ?? 0;
}

/** The Gulpease readability index, 0..100, for Italian only; −1 for every other language. */
function gulpeaseOf(lang: string, sentences: number, letters: number, words: number): number {
  if (primarySubtag(lang) !== 'it') return -1;
  const index = Math.round(89 + (300 * sentences - 10 * letters) / words);
  return Math.min(100, Math.max(0, index));
}

const primarySubtag = (lang: string): string => lang.toLowerCase().split(/[-_]/)[0];

function lowerCase(text: string, lang: string): string {
  try {
    return text.toLocaleLowerCase(lang);
  } catch {
    return text.toLowerCase();
  }
}

/** Each distinct word of the lower-cased text (letters with inner apostrophes and hyphens) and how often it occurs, in order of first appearance. */
function wordRuns(text: string, lang: string): Map<string, number> {
  const lower = lowerCase(text, lang);
  const runs = new Map<string, number>();
  WORD.lastIndex = 0;
  for (let match = WORD.exec(lower); match !== null; match = WORD.exec(lower)) {
    runs.set(match[0], (runs.get(match[0]) ?? 0) + 1);
  }
  return runs;
}

/** Unicode letters: every letter of the text lies in one word run, whose other characters are apostrophes and hyphens. */
function lettersOf(runs: ReadonlyMap<string, number>): number {
  let letters = 0;
  for (const [run, n] of runs) letters += n * ([...run].length - countOf(run, NOT_LETTER));
  return letters;
}

/** The twelve most frequent words of four or more letters, stop words and elided articles left out. */
function mostUsedWords(runs: ReadonlyMap<string, number>, lang: string): { word: string; count: number }[] {
  const base = primarySubtag(lang);
  if (NO_WORD_LIST.has(base)) return [];
  const stop = STOP_WORDS[base];
  const counts = new Map<string, number>();
  // Runs come in order of first appearance, so the words do too.
  for (const [run, n] of runs) {
    const word = ELIDING.has(base) ? run.replace(ELISION, '') : run;
    if ([...word].length < 4 || stop?.has(word)) continue;
    counts.set(word, (counts.get(word) ?? 0) + n);
  }
  // Sorting is stable: ties keep the order of first appearance.
  return [...counts].sort((x, y) => y[1] - x[1]).slice(0, TOP_WORDS).map(([word, n]) => ({ word, count: n }));
}

export function topWordsOf(text: string, lang: string): { word: string; count: number }[] {
  return mostUsedWords(wordRuns(text, lang), lang);
}

function contentsOf(project: Project): Pick<WritingStatsSummary, 'figures' | 'xrefs' | 'links'> {
  let figures = 0, xrefs = 0, links = 0;
  for (const chapter of project.chapters) {
    walkNodes(chapter.content, (node) => {
      if (node.type === 'figure') figures++;
      else if (node.type === 'xref') xrefs++;
      else if (node.type === 'youtube') links++;
      else if (node.type === 'text' && node.marks?.some((mark) => mark.type === 'link')) links++;
    });
  }
  return { figures, xrefs, links };
}

function notesOf(project: Project): Pick<WritingStatsSummary, 'footnotes' | 'citations' | 'citedSources' | 'sources'> {
  return { ...countNotes(project), sources: project.sources.length };
}

function translationOf(project: Project, lang: string): TranslationFigures {
  const sums = languageProgress(project, lang);
  return {
    blocks: sums.total,
    translated: sums.done,
    automatic: sums.done - sums.manual,
    manual: sums.manual,
    outdated: sums.outdated,
    pending: sums.pending,
    coverage: sums.total === 0 ? 100 : Math.floor((sums.done / sums.total) * 100),
  };
}

/* ---------- The summary ---------- */

/** The statistics of the thesis in one of its languages; anything but a secondary language means the primary one. */
export function computeStats(project: Project, lang?: string | null): WritingStatsSummary {
  const languages = project.meta.languages;
  const isPrimary = !lang || !languages.secondary.includes(lang);
  const shown = isPrimary ? languages.primary : lang;
  const view = projectInLanguage(project, shown);
  const stats = project.stats;
  const record: Partial<LangStats> = isPrimary ? stats : (stats.byLang?.[shown] ?? {});
  const finalAt = typeof stats.finalAt === 'number' ? stats.finalAt : null;
  const now = Date.now();

  const activity = readBuckets(record.buckets ?? {});
  const activeDays = activity.days.filter(isActive);
  const activeKeys = activeDays.map((day) => day.day);
  const bestDay = activeDays.length ? activeDays[firstBest(activeDays.length, (i) => activeDays[i].added)] : null;
  const hasTime = activity.activeSeconds > 0;

  const wpp = wordsPerPage(view.meta.fontSize, view.meta.lineHeight);
  const outline = buildOutline(view.chapters, shown);
  // Each chapter's text is made and its words counted once, for the chapter rows and the text figures alike.
  const texts = view.chapters.map((chapter) => docText(chapter.content));
  let bodyWords = 0;
  const chapters = view.chapters.map((chapter, i) => {
    const figures = chapterStats(chapter, wpp, texts[i]);
    bodyWords += figures.words - countWords(chapter.title);
    return { title: chapter.title, number: outline.chapterNumber[chapter.id] ?? '', words: figures.words, pages: figures.pages };
  });
  const words = chapters.reduce((sum, chapter) => sum + chapter.words, 0);
  const pages = chapters.reduce((sum, chapter) => sum + chapter.pages, 0);

  const text = texts.join('\n');
  const sentences = Math.max(1, countOf(text, SENTENCE_END));
  const textWords = Math.max(1, bodyWords);
  const runs = wordRuns(text, shown);
  const timeline = timelineOf(record.daily ?? {});

  return {
    createdAt: project.createdAt,
    finalAt,
    firstActivity: activity.firstActivity,
    lastActivity: activity.lastActivity,
    spanDays: Math.max(1, Math.ceil(((finalAt ?? now) - project.createdAt) / DAY_MS)),
    activeSeconds: activity.activeSeconds,
    activeDays: activeDays.length,
    avgSecondsPerActiveDay: activeDays.length ? activity.activeSeconds / activeDays.length : 0,
    currentStreak: currentStreak(new Set(activeKeys)),
    longestStreak: longestStreak(activeKeys),
    bestDay,
    wordsAdded: activity.wordsAdded,
    wordsRemoved: activity.wordsRemoved,
    wordsPerHour: activity.activeSeconds > 300 ? Math.round(activity.wordsAdded / (activity.activeSeconds / 3600)) : 0,
    byWeekday: activity.byWeekday,
    byHour: activity.byHour,
    byMonth: monthsOf(activity.months, project.createdAt, finalAt ?? now),
    heat: activity.heat,
    days: activity.days,
    timeline,
    bestWeekday: hasTime ? firstBest(7, (i) => activity.byWeekday[i].seconds) : null,
    bestHourRange: hasTime ? bestHourRange(activity.byHour) : null,
    projection: projectionOf(timeline, project.meta.wordGoal, words),
    words,
    characters: text.length,
    pages,
    sentences,
    avgSentence: Math.round((textWords / sentences) * 10) / 10,
    gulpease: gulpeaseOf(shown, sentences, lettersOf(runs), textWords),
    readingMinutes: Math.max(1, Math.round(words / 230)),
    chapters,
    topWords: mostUsedWords(runs, shown),
    ...contentsOf(view),
    unverifiedFigures: figuresToCheck(view),
    ...notesOf(view),
    exports: Array.isArray(stats.exports) ? stats.exports : [],
    lang: shown,
    isPrimary,
    translation: isPrimary ? null : translationOf(project, shown),
  };
}

function bestHourRange(byHour: readonly TimeAndWords[]): [number, number] {
  const h = firstBest(24, (i) => byHour[i].seconds + byHour[(i + 1) % 24].seconds);
  return [h, (h + 2) % 24];
}

/** The headline figures of the primary language and then of each translation. */
export function statsByLanguage(project: Project): LanguageRow[] {
  const { primary, secondary } = project.meta.languages;
  return [primary, ...secondary].map((lang) => {
    const s = computeStats(project, lang);
    return {
      lang: s.lang, isPrimary: s.isPrimary, words: s.words, pages: s.pages, characters: s.characters,
      activeSeconds: s.activeSeconds, wordsAdded: s.wordsAdded, translation: s.translation,
    };
  });
}
