// Every figure of the statistics dialog and its report, derived from the thesis's statistics
// record and its text. Damaged or hand-edited records are read leniently: a key that is not a
// real local hour is skipped, a count that is not a positive number counts as 0.
import type { ExportRecord, LangStats, Project } from '../../document/project';
import { buildOutline, chapterStats, docText, walkNodes, wordsPerPage } from '../../document/text';
import { languageProgress, projectInLanguage } from '../../document/translations';
import { dayKey } from '../../document/writingStats';
import { figuresToCheck } from '../../export/figureLicenses';
import { countNotes } from '../../export/notes';
import { monthLabel } from './formats';
import { STOP_WORDS } from './stopWords';
import { newRunTally, scanText, type RunTally } from './textScan';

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

const DIGIT_0 = 48;
const HYPHEN = 45;
const T = 84;

/** The number written in the key's digits from `at` on, or NaN where one is not a digit. */
function digits(key: string, at: number, length: number): number {
  let n = 0;
  for (let i = at; i < at + length; i++) {
    const digit = key.charCodeAt(i) - DIGIT_0;
    if (!(digit >= 0 && digit <= 9)) return Number.NaN;
    n = n * 10 + digit;
  }
  return n;
}

/** The day a key starts with ("YYYY-MM-DD…") as the number YYYYMMDD, or NaN where it is not shaped so. */
function dayCodeOf(key: string): number {
  if (key.charCodeAt(4) !== HYPHEN || key.charCodeAt(7) !== HYPHEN) return Number.NaN;
  return digits(key, 0, 4) * 10_000 + digits(key, 5, 2) * 100 + digits(key, 8, 2);
}

/** Local midnight of a day written YYYYMMDD, or null for one that names no real day. */
function dayOfCode(code: number): Date | null {
  if (Number.isNaN(code)) return null;
  const y = Math.floor(code / 10_000), mo = Math.floor(code / 100) % 100, d = code % 100;
  const date = new Date(y, mo - 1, d);
  return date.getFullYear() === y && date.getMonth() === mo - 1 && date.getDate() === d ? date : null;
}

/** Local midnight of a day key, or null for a key that names no real day. */
function parseDayKey(key: string): Date | null {
  return key.length === 10 ? dayOfCode(dayCodeOf(key)) : null;
}

/** The local start of an hour of a valid day. */
const hourOfDay = (day: Date, hour: number): number => new Date(day.getFullYear(), day.getMonth(), day.getDate(), hour).getTime();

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
  /** The booked days in calendar order. */
  days: DayTally[];
}

/** A valid day of the record with its running sums; the calendar facts are worked out once per day. */
interface DayTally extends DayFigures {
  weekday: number;
  /** Days since 1 January 1970: calendar days follow one another by 1, whatever the clock does. */
  number: number;
  /** Hours of the day are its clock hours, except on a day the clock changes. */
  regular: boolean;
  date: Date;
  booked: boolean;
  /** The first and last clock hour with time or words, −1 while there is none. */
  firstHour: number;
  lastHour: number;
}

function dayTally(key: string, code: number): DayTally | null {
  const date = dayOfCode(code);
  if (!date) return null;
  const day = key.slice(0, 10);
  const regular = addDays(date, 1).getTime() - date.getTime() === DAY_MS;
  const number = Date.UTC(date.getFullYear(), date.getMonth(), date.getDate()) / DAY_MS;
  return { day, seconds: 0, added: 0, removed: 0, weekday: weekdayOf(date), number, regular, date, booked: false, firstHour: -1, lastHour: -1 };
}

/** The clock hour a bucket of a day the clock changes stands for; an hour skipped in spring reads as the one after. */
function bucketHour(day: DayTally, hour: number): number {
  return new Date(day.date.getFullYear(), day.date.getMonth(), day.date.getDate(), hour).getHours();
}

/** The hour 0..23 of a key shaped "…THH" (its day is checked once per day), or −1. */
function hourOfKey(key: string): number {
  if (key.length !== 13 || key.charCodeAt(10) !== T) return -1;
  const tens = key.charCodeAt(11) - DIGIT_0, units = key.charCodeAt(12) - DIGIT_0;
  return tens >= 0 && tens <= 2 && units >= 0 && units <= 9 && tens * 10 + units < 24 ? tens * 10 + units : -1;
}

/** Sums by weekday (Monday first) and clock hour, kept flat while the buckets are read. */
class HourSums {
  readonly weekdaySeconds = new Float64Array(7);
  readonly weekdayAdded = new Float64Array(7);
  readonly hourSeconds = new Float64Array(24);
  readonly hourAdded = new Float64Array(24);
  /** Seconds by weekday and hour, row after row. */
  readonly heat = new Float64Array(7 * 24);

  add(weekday: number, hour: number, seconds: number, added: number): void {
    this.weekdaySeconds[weekday] += seconds;
    this.weekdayAdded[weekday] += added;
    this.hourSeconds[hour] += seconds;
    this.hourAdded[hour] += added;
    this.heat[weekday * 24 + hour] += seconds;
  }

  byWeekday = (): TimeAndWords[] => Array.from({ length: 7 }, (_, i) => ({ seconds: this.weekdaySeconds[i], added: this.weekdayAdded[i] }));
  byHour = (): TimeAndWords[] => Array.from({ length: 24 }, (_, i) => ({ seconds: this.hourSeconds[i], added: this.hourAdded[i] }));
  heatRows = (): number[][] => Array.from({ length: 7 }, (_, d) => Array.from(this.heat.subarray(d * 24, d * 24 + 24)));
}

function readBuckets(buckets: LangStats['buckets']): Activity {
  const sums = new HourSums();
  let activeSeconds = 0, wordsAdded = 0, wordsRemoved = 0;
  const booked: DayTally[] = [];
  // A bucket key is its local day and hour. The hours of a day are mostly written one after the
  // other, so a day is looked up only when the key's day differs from the one before.
  const tallies = new Map<number, DayTally | null>();
  let day: DayTally | null = null;
  let dayCode = Number.NaN;
  const record = buckets ?? {};
  // The keys alone, not Object.entries: a record of years of hours would be copied into as many pairs.
  const keys = Object.keys(record);
  for (let i = 0; i < keys.length; i++) {
    const key = keys[i];
    const clockHour = hourOfKey(key);
    if (clockHour < 0) continue;
    const bucket = record[key];
    if (!bucket || typeof bucket !== 'object') continue;
    const code = dayCodeOf(key);
    if (code !== dayCode) {
      day = tallies.get(code) ?? null;
      if (!tallies.has(code)) tallies.set(code, (day = dayTally(key, code)));
      dayCode = code;
    }
    if (!day) continue;
    const s = count(bucket.s), a = count(bucket.a), r = count(bucket.r);
    if (s > 0 || a > 0) {
      if (day.firstHour < 0 || clockHour < day.firstHour) day.firstHour = clockHour;
      if (clockHour > day.lastHour) day.lastHour = clockHour;
    }
    activeSeconds += s;
    wordsAdded += a;
    wordsRemoved += r;
    sums.add(day.weekday, day.regular ? clockHour : bucketHour(day, clockHour), s, a);
    day.seconds += s;
    day.added += a;
    day.removed += r;
    if (!day.booked) {
      day.booked = true;
      booked.push(day);
    }
  }
  const activity: Activity = {
    firstActivity: null, lastActivity: null, activeSeconds, wordsAdded, wordsRemoved,
    byWeekday: sums.byWeekday(), byHour: sums.byHour(), heat: sums.heatRows(), months: new Map(), days: booked,
  };
  activity.days.sort((x, y) => x.number - y.number);
  const withActivity = activity.days.filter((tally) => tally.firstHour >= 0);
  if (withActivity.length) {
    const [first, last] = [withActivity[0], withActivity[withActivity.length - 1]];
    activity.firstActivity = hourOfDay(first.date, first.firstHour);
    activity.lastActivity = hourOfDay(last.date, last.lastHour);
  }
  for (const { day: key, seconds, added } of activity.days) {
    const month = activity.months.get(key.slice(0, 7));
    if (month) {
      month.seconds += seconds;
      month.added += added;
    } else {
      activity.months.set(key.slice(0, 7), { seconds, added });
    }
  }
  return activity;
}

const isActive = (day: DayFigures): boolean => day.seconds >= 60 || day.added > 0;

function longestStreak(activeDays: readonly DayTally[]): number {
  let longest = 0;
  let run = 0;
  let previous = Number.NaN;
  for (const { number } of activeDays) {
    run = number === previous + 1 ? run + 1 : 1;
    longest = Math.max(longest, run);
    previous = number;
  }
  return longest;
}

/** Active days in a row ending today, or yesterday while today has none yet. */
function currentStreak(activeDays: readonly DayTally[]): number {
  const today = startOfToday();
  const todayNumber = Date.UTC(today.getFullYear(), today.getMonth(), today.getDate()) / DAY_MS;
  let i = activeDays.length - 1;
  while (i >= 0 && activeDays[i].number > todayNumber) i--;
  if (i < 0 || activeDays[i].number < todayNumber - 1) return 0;
  let streak = 1;
  for (; i > 0 && activeDays[i - 1].number === activeDays[i].number - 1; i--) streak++;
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

/** Lower-casing in the language's rules, or the default ones for a tag the runtime does not take. */
function lowerCaser(lang: string): (text: string) => string {
  try {
    'a'.toLocaleLowerCase(lang);
    return (text) => text.toLocaleLowerCase(lang);
  } catch {
    return (text) => text.toLowerCase();
  }
}

/** Each distinct word of the lower-cased text (letters with inner apostrophes and hyphens) and how often it occurs, in order of first appearance. */
function wordRuns(text: string, lower: (text: string) => string, counted = 1, runs = new Map<string, number>()): Map<string, number> {
  const lowered = lower(text);
  WORD.lastIndex = 0;
  for (let match = WORD.exec(lowered); match !== null; match = WORD.exec(lowered)) {
    runs.set(match[0], (runs.get(match[0]) ?? 0) + counted);
  }
  return runs;
}

// Lower-casing that looks at a letter's neighbours: the final sigma everywhere, the dotted and
// dotless i in Turkish and Azeri, the dot kept over accented i in Lithuanian.
const FINAL_SIGMA = 'Σ';
const isContextFree = (lower: (text: string) => string): boolean => lower('IÌ') === 'iì';

/**
 * The word runs of the chapters' text joined by line breaks, from the runs the scan tallied as
 * written. Lower-casing a letter alone gives what it gives inside the text unless its
 * neighbours count; where they might, the joined text is lower-cased and read again.
 */
function letterRuns(tally: RunTally, texts: readonly string[], lang: string): Map<string, number> {
  const lower = lowerCaser(lang);
  if (!isContextFree(lower) || texts.some((text) => text.includes(FINAL_SIGMA))) return wordRuns(texts.join('\n'), lower);
  // A run lower-cased may fall apart (İ gains a combining dot): it is read as the text would be.
  const runs = new Map<string, number>();
  tally.runs.forEach((run, i) => wordRuns(run, lower, tally.counts[i], runs));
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
  return mostUsedWords(wordRuns(text, lowerCaser(lang)), lang);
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
  const days = activity.days.map(({ day, seconds, added, removed }) => ({ day, seconds, added, removed }));
  const activeTallies = activity.days.filter(isActive);
  const activeDays = days.filter(isActive);
  const bestDay = activeDays.length ? activeDays[firstBest(activeDays.length, (i) => activeDays[i].added)] : null;
  const hasTime = activity.activeSeconds > 0;

  const wpp = wordsPerPage(view.meta.fontSize, view.meta.lineHeight);
  const outline = buildOutline(view.chapters, shown);
  // Each chapter's text is made and scanned once: its words for the chapter rows, its letter runs for the text figures.
  const tally = newRunTally();
  const texts: string[] = [];
  let bodyWords = 0;
  const chapters = view.chapters.map((chapter) => {
    const text = docText(chapter.content);
    const textWords = scanText(text, tally);
    texts.push(text);
    bodyWords += textWords;
    const figures = chapterStats(chapter, wpp, text, textWords);
    return { title: chapter.title, number: outline.chapterNumber[chapter.id] ?? '', words: figures.words, pages: figures.pages };
  });
  const words = chapters.reduce((sum, chapter) => sum + chapter.words, 0);
  const pages = chapters.reduce((sum, chapter) => sum + chapter.pages, 0);

  const text = texts.join('\n');
  const sentences = Math.max(1, countOf(text, SENTENCE_END));
  const textWords = Math.max(1, bodyWords);
  const runs = letterRuns(tally, texts, shown);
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
    currentStreak: currentStreak(activeTallies),
    longestStreak: longestStreak(activeTallies),
    bestDay,
    wordsAdded: activity.wordsAdded,
    wordsRemoved: activity.wordsRemoved,
    wordsPerHour: activity.activeSeconds > 300 ? Math.round(activity.wordsAdded / (activity.activeSeconds / 3600)) : 0,
    byWeekday: activity.byWeekday,
    byHour: activity.byHour,
    byMonth: monthsOf(activity.months, project.createdAt, finalAt ?? now),
    heat: activity.heat,
    days,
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
