// The numbering systems Word writes list, note and page numbers and field results in, keyed by
// their WordprocessingML names. A format gives no text (undefined) for a number outside its range
// or not whole; the caller turns that into a reason.
import { romanNumeral } from '../document/numbering';

export interface NumberFormat {
  write(n: number): string;
  min: number;
  max: number;
}

export type NumberFormatTable = Readonly<Record<string, NumberFormat>>;

const DEFAULT_MAX = 32767;

const format = (write: (n: number) => string, max = DEFAULT_MAX, min = 0): NumberFormat => ({ write, min, max });

/** The number in the format, or undefined when the format is unknown or does not write it. */
export function writeNumber(table: NumberFormatTable, name: string, n: number): string | undefined {
  const entry = Object.hasOwn(table, name) ? table[name] : undefined;
  if (!entry || !Number.isInteger(n) || n < entry.min || n > entry.max) return undefined;
  return entry.write(n);
}

/* ---------- Building blocks ---------- */

export { romanNumeral };

/** Letter (n − 1) mod L of the alphabet, repeated ceil(n / L) times; 0 gives the empty text. */
export function letterNumber(n: number, alphabet: readonly string[]): string {
  if (n <= 0) return '';
  return alphabet[(n - 1) % alphabet.length].repeat(Math.ceil(n / alphabet.length));
}

export function ordinalSuffix(n: number): string {
  const lastTwo = n % 100;
  if (lastTwo >= 11 && lastTwo <= 13) return 'th';
  return ['th', 'st', 'nd', 'rd'][n % 10] ?? 'th';
}

const ONES = [
  'zero', 'one', 'two', 'three', 'four', 'five', 'six', 'seven', 'eight', 'nine', 'ten', 'eleven', 'twelve',
  'thirteen', 'fourteen', 'fifteen', 'sixteen', 'seventeen', 'eighteen', 'nineteen',
];
const TENS = ['', '', 'twenty', 'thirty', 'forty', 'fifty', 'sixty', 'seventy', 'eighty', 'ninety'];

/** n in English words, in lower case: 1234 is "one thousand two hundred thirty-four". */
export function englishCardinal(n: number): string {
  if (n < 20) return ONES[n];
  if (n < 100) return TENS[Math.floor(n / 10)] + (n % 10 ? `-${ONES[n % 10]}` : '');
  const [unit, size] = n < 1000 ? ['hundred', 100] : ['thousand', 1000];
  const rest = n % size;
  return `${englishCardinal(Math.floor(n / size))} ${unit}${rest ? ` ${englishCardinal(rest)}` : ''}`;
}

const IRREGULAR_ORDINALS: Record<string, string> = {
  one: 'first', two: 'second', three: 'third', five: 'fifth', eight: 'eighth', nine: 'ninth', twelve: 'twelfth',
};

/** The ordinal words: the last word (after the last blank or hyphen) turned, as in "twenty-first". */
export function englishOrdinal(n: number): string {
  const cardinal = englishCardinal(n);
  const at = Math.max(cardinal.lastIndexOf(' '), cardinal.lastIndexOf('-')) + 1;
  const last = cardinal.slice(at);
  const ordinal = IRREGULAR_ORDINALS[last] ?? (last.endsWith('y') ? `${last.slice(0, -1)}ieth` : `${last}th`);
  return cardinal.slice(0, at) + ordinal;
}

const capitalised = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

/** Each decimal digit replaced by the character of a ten-character digit set. */
function substituteDigits(n: number, digits: readonly string[]): string {
  return Array.from(String(n), (d) => digits[Number(d)]).join('');
}

/** Item (n − 1) mod L of a cyclic sequence; 0 gives "0". */
function cyclic(items: readonly string[]): (n: number) => string {
  return (n) => (n === 0 ? '0' : items[(n - 1) % items.length]);
}

/** The n-th item for 1..L, else the decimal number. */
function fixedList(items: readonly string[]): (n: number) => string {
  return (n) => (n >= 1 && n <= items.length ? items[n - 1] : String(n));
}

function enclosed(start: number, last: number): (n: number) => string {
  return (n) => (n >= 1 && n <= last ? String.fromCodePoint(start + n - 1) : String(n));
}

interface CountingSystem {
  digits: readonly string[];
  /** ten, hundred, thousand */
  units: readonly [string, string, string];
  myriad: string;
  /** when the digit 1 before a unit is left out */
  omitOne: 'always' | 'teensAtStart' | 'never';
  omitOneBeforeMyriad?: boolean;
  /** a zero digit marks each gap of zeros between non-zero places */
  zeros?: boolean;
}

function belowMyriad(n: number, system: CountingSystem, atStart: boolean): string {
  let out = '';
  let gap = false;
  for (let place = 3; place >= 0; place--) {
    const digit = Math.floor(n / 10 ** place) % 10;
    if (digit === 0) {
      gap = out !== '';
      continue;
    }
    if (gap && system.zeros) out += system.digits[0];
    gap = false;
    const omitted =
      place > 0 &&
      digit === 1 &&
      (system.omitOne === 'always' || (system.omitOne === 'teensAtStart' && atStart && place === 1 && out === ''));
    out += (omitted ? '' : system.digits[digit]) + (place > 0 ? system.units[place - 1] : '');
  }
  return out;
}

function eastAsianCounting(system: CountingSystem): (n: number) => string {
  const write = (n: number): string => {
    if (n === 0) return system.digits[0];
    if (n < 10000) return belowMyriad(n, system, true);
    const high = Math.floor(n / 10000);
    const low = n % 10000;
    const head = (high === 1 && system.omitOneBeforeMyriad ? '' : write(high)) + system.myriad;
    if (low === 0) return head;
    return head + (system.zeros && low < 1000 ? system.digits[0] : '') + belowMyriad(low, system, false);
  };
  return write;
}

const chars = (text: string): string[] => Array.from(text);

const KOREAN_TENS = ['', '열', '스물', '서른', '마흔', '쉰', '예순', '일흔', '여든', '아흔'];
const KOREAN_UNITS = ['', '하나', '둘', '셋', '넷', '다섯', '여섯', '일곱', '여덟', '아홉'];

const VIETNAMESE_DIGITS = ['không', 'một', 'hai', 'ba', 'bốn', 'năm', 'sáu', 'bảy', 'tám', 'chín'];

function vietnamese(n: number): string {
  if (n < 10) return VIETNAMESE_DIGITS[n];
  if (n === 1000) return 'một ngàn';
  if (n < 100) {
    const tens = Math.floor(n / 10);
    const unit = n % 10;
    const head = tens === 1 ? 'mười' : `${VIETNAMESE_DIGITS[tens]} mươi`;
    if (unit === 0) return head;
    return `${head} ${unit === 5 ? 'lăm' : unit === 1 && tens > 1 ? 'mốt' : VIETNAMESE_DIGITS[unit]}`;
  }
  const head = `${VIETNAMESE_DIGITS[Math.floor(n / 100)]} trăm`;
  const rest = n % 100;
  if (rest === 0) return head;
  return rest < 10 ? `${head} lẻ ${VIETNAMESE_DIGITS[rest]}` : `${head} ${vietnamese(rest)}`;
}

const HEBREW_HUNDREDS = ['', 'ק', 'ר', 'ש', 'ת', 'תק', 'תר', 'תש', 'תת', 'תתק'];
const HEBREW_TENS = ['', 'י', 'כ', 'ל', 'מ', 'נ', 'ס', 'ע', 'פ', 'צ'];
const HEBREW_UNITS = ['', 'א', 'ב', 'ג', 'ד', 'ה', 'ו', 'ז', 'ח', 'ט'];

// 15 and 16 are written ט״ו and ט״ז wherever they stand in the tens and units, so that no
// letters spell a name of God (115 is קטו).
function hebrewNumerals(n: number): string {
  const rest = n % 100;
  const tail = rest === 15 ? 'טו' : rest === 16 ? 'טז' : HEBREW_TENS[Math.floor(rest / 10)] + HEBREW_UNITS[rest % 10];
  return HEBREW_HUNDREDS[Math.floor(n / 100)] + tail;
}

const HEBREW_ALPHABET = chars('אבגדהוזחטיכלמנסעפצקרשת');

function hebrewLetters(n: number): string {
  if (n <= 0) return '';
  const last = HEBREW_ALPHABET[HEBREW_ALPHABET.length - 1];
  return last.repeat(Math.floor((n - 1) / HEBREW_ALPHABET.length)) + HEBREW_ALPHABET[(n - 1) % HEBREW_ALPHABET.length];
}

/* ---------- Alphabets, digit sets and sequences ---------- */

const LATIN = chars('abcdefghijklmnopqrstuvwxyz');
const RUSSIAN = chars('абвгдежзиклмнопрстуфхцчшщыэюя');
const ARABIC_ALPHA = chars('أبتثجحخدذرزسشصضطظعغفقكلمنهوي');
const ARABIC_ABJAD = chars('أبجدهوزحطيكلمنسعفصقرشتثخذضظغ');
// The two Hindi lists are named the other way round from their letters; Word writes them so.
const HINDI_VOWELS = chars('कखगघङचछजझञटठडढणतथदधनऩपफबभमयरऱलळऴवशषसह');
const HINDI_CONSONANTS = [...chars('अआइईउऊऋऌऍऎएऐऑऒओऔ'), 'अं', 'अः'];
const THAI_LETTERS = chars('กขคงจฉชซฌญฎฏฐฑฒณดตถทธนบปผฝพฟภมยรลวศษสหฬอฮ');
const CHICAGO = ['*', '†', '‡', '§'];

const AIUEO_FULL = chars('アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン');
const AIUEO_HALF = chars('ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝ');
// The 47 kana of the iroha poem, which ends with ス; ヰ and ヱ have no half-width forms.
const IROHA_FULL = chars('イロハニホヘトチリヌルヲワカヨタレソツネナラムウヰノオクヤマケフコエテアサキユメミシヱヒモセス');
const IROHA_HALF = chars('ｲﾛﾊﾆﾎﾍﾄﾁﾘﾇﾙｦﾜｶﾖﾀﾚｿﾂﾈﾅﾗﾑｳヰﾉｵｸﾔﾏｹﾌｺｴﾃｱｻｷﾕﾒﾐｼヱﾋﾓｾｽ');
const GANADA = chars('가나다라마바사아자차카타파하');
const CHOSUNG = chars('ㄱㄴㄷㄹㅁㅂㅅㅇㅈㅊㅋㅌㅍㅎ');

const FULL_WIDTH_DIGITS = chars('０１２３４５６７８９');
const IDEOGRAPH_DIGITS = chars('〇一二三四五六七八九');
const CIRCLE_DIGITS = chars('○一二三四五六七八九');
const HANGUL_DIGITS = chars('영일이삼사오육칠팔구');
const TRADITIONAL_DIGITS = chars('零一二三四五六七八九');

const STEMS = chars('甲乙丙丁戊己庚辛壬癸');
const BRANCHES = chars('子丑寅卯辰巳午未申酉戌亥');

const SINO_KOREAN = eastAsianCounting({
  digits: HANGUL_DIGITS, units: ['십', '백', '천'], myriad: '만', omitOne: 'always', omitOneBeforeMyriad: true,
});

function koreanNative(n: number): string {
  if (n === 0) return '0';
  if (n >= 100) return SINO_KOREAN(n);
  return KOREAN_TENS[Math.floor(n / 10)] + KOREAN_UNITS[n % 10];
}

const SMALL_CHINESE = eastAsianCounting({ digits: CIRCLE_DIGITS, units: ['十', '百', '千'], myriad: '万', omitOne: 'teensAtStart' });
const chineseCounting = (n: number) => (n < 100 ? SMALL_CHINESE(n) : substituteDigits(n, CIRCLE_DIGITS));

const decimal = (n: number) => String(n);

/* ---------- The tables ---------- */

/** List and note numbers. */
export const NUMBER_FORMATS: NumberFormatTable = {
  decimal: format(decimal, Infinity),
  decimalZero: format((n) => String(n).padStart(2, '0')),
  numberInDash: format((n) => `- ${n} -`),
  ordinal: format((n) => `${n}${ordinalSuffix(n)}`),
  cardinalText: format((n) => capitalised(englishCardinal(n))),
  ordinalText: format((n) => capitalised(englishOrdinal(n))),
  hex: format((n) => n.toString(16).toUpperCase(), 65535),
  upperRoman: format(romanNumeral),
  lowerRoman: format((n) => romanNumeral(n).toLowerCase()),
  upperLetter: format((n) => letterNumber(n, LATIN).toUpperCase(), 780),
  lowerLetter: format((n) => letterNumber(n, LATIN), 780),
  russianUpper: format((n) => letterNumber(n, RUSSIAN).toUpperCase(), 870),
  russianLower: format((n) => letterNumber(n, RUSSIAN), 870),
  arabicAlpha: format((n) => letterNumber(n, ARABIC_ALPHA), 783),
  arabicAbjad: format((n) => letterNumber(n, ARABIC_ABJAD), 783),
  hindiVowels: format((n) => letterNumber(n, HINDI_VOWELS), 911),
  hindiConsonants: format((n) => letterNumber(n, HINDI_CONSONANTS), 911),
  thaiLetters: format((n) => letterNumber(n, THAI_LETTERS), 1230),
  hebrew1: format(hebrewNumerals, 783),
  hebrew2: format(hebrewLetters, 783),
  chicago: format((n) => letterNumber(n, CHICAGO), 120),
  aiueo: format(cyclic(AIUEO_HALF)),
  iroha: format(cyclic(IROHA_HALF)),
  aiueoFullWidth: format(cyclic(AIUEO_FULL)),
  irohaFullWidth: format(cyclic(IROHA_FULL)),
  ganada: format(cyclic(GANADA)),
  chosung: format(cyclic(CHOSUNG)),
  decimalHalfWidth: format(decimal),
  decimalFullWidth: format((n) => substituteDigits(n, FULL_WIDTH_DIGITS)),
  decimalFullWidth2: format((n) => substituteDigits(n, FULL_WIDTH_DIGITS)),
  hindiNumbers: format((n) => substituteDigits(n, chars('०१२३४५६७८९'))),
  thaiNumbers: format((n) => substituteDigits(n, chars('๐๑๒๓๔๕๖๗๘๙'))),
  ideographDigital: format((n) => substituteDigits(n, IDEOGRAPH_DIGITS)),
  japaneseDigitalTenThousand: format((n) => substituteDigits(n, IDEOGRAPH_DIGITS), 9999),
  taiwaneseDigital: format((n) => substituteDigits(n, CIRCLE_DIGITS)),
  koreanDigital: format((n) => substituteDigits(n, HANGUL_DIGITS)),
  koreanDigital2: format((n) => substituteDigits(n, TRADITIONAL_DIGITS)),
  japaneseCounting: format(eastAsianCounting({ digits: IDEOGRAPH_DIGITS, units: ['十', '百', '千'], myriad: '万', omitOne: 'always' })),
  japaneseLegal: format(eastAsianCounting({ digits: chars('〇壱弐参四伍六七八九'), units: ['拾', '百', '阡'], myriad: '萬', omitOne: 'never' })),
  chineseCountingThousand: format(eastAsianCounting({
    digits: IDEOGRAPH_DIGITS, units: ['十', '百', '千'], myriad: '万', omitOne: 'teensAtStart', zeros: true,
  })),
  taiwaneseCountingThousand: format(eastAsianCounting({
    digits: TRADITIONAL_DIGITS, units: ['十', '百', '千'], myriad: '萬', omitOne: 'teensAtStart', zeros: true,
  })),
  ideographLegalTraditional: format(eastAsianCounting({
    digits: chars('零壹貳參肆伍陸柒捌玖'), units: ['拾', '佰', '仟'], myriad: '萬', omitOne: 'never', zeros: true,
  })),
  chineseLegalSimplified: format(eastAsianCounting({
    digits: chars('零壹贰叁肆伍陆柒捌玖'), units: ['拾', '佰', '仟'], myriad: '萬', omitOne: 'never', zeros: true,
  })),
  chineseCounting: format(chineseCounting),
  taiwaneseCounting: format(chineseCounting),
  koreanCounting: format(SINO_KOREAN),
  koreanLegal: format(koreanNative),
  vietnameseCounting: format(vietnamese, 1000),
  decimalEnclosedCircle: format(enclosed(0x2460, 20)),
  decimalEnclosedFullstop: format(enclosed(0x2488, 20)),
  decimalEnclosedParen: format(enclosed(0x2474, 20)),
  decimalEnclosedCircleChinese: format(enclosed(0x2460, 10)),
  ideographEnclosedCircle: format(enclosed(0x3220, 10)),
  ideographTraditional: format(fixedList(STEMS)),
  ideographZodiac: format(fixedList(BRANCHES)),
  ideographZodiacTraditional: format((n) => (n === 0 ? '0' : STEMS[(n - 1) % 10] + BRANCHES[(n - 1) % 12])),
  bahtText: format(decimal),
  dollarText: format(decimal),
  bullet: format(() => ''),
  none: format(() => ''),
};

const fromOne = (entry: NumberFormat, max = entry.max): NumberFormat => ({ ...entry, min: 1, max });

/** Page numbers of a section. */
export const PAGE_NUMBER_FORMATS: NumberFormatTable = {
  ...Object.fromEntries(Object.entries(NUMBER_FORMATS).filter(([name]) => name !== 'none')),
  cardinalText: format(englishCardinal),
  ordinalText: format(englishOrdinal),
  taiwaneseCountingThousand: format((n) => substituteDigits(n, CIRCLE_DIGITS)),
  bullet: format(decimal),
  chicago: fromOne(NUMBER_FORMATS.chicago),
  arabicAlpha: fromOne(NUMBER_FORMATS.arabicAlpha),
  arabicAbjad: fromOne(NUMBER_FORMATS.arabicAbjad),
  hindiNumbers: fromOne(NUMBER_FORMATS.hindiNumbers),
  thaiNumbers: fromOne(NUMBER_FORMATS.thaiNumbers),
  hebrew1: fromOne(NUMBER_FORMATS.hebrew1, 100),
  hebrew2: fromOne(NUMBER_FORMATS.hebrew2, 100),
  hindiVowels: { ...NUMBER_FORMATS.hindiVowels, max: 75 },
  hindiConsonants: { ...NUMBER_FORMATS.hindiConsonants, max: 37 },
};

/** List numbers of paragraphs, which also count in Thai and Hindi words. */
export const PARAGRAPH_NUMBER_FORMATS: NumberFormatTable = {
  ...NUMBER_FORMATS,
  thaiCounting: format(fixedList(['หนึ่ง', 'สอง', 'สาม', 'สี่', 'ห้า'])),
  hindiCounting: format(fixedList(['एक', 'दो', 'तीन', 'चार', 'पाँच'])),
};

/* ---------- Field switches ---------- */

const FIELD_FORMATS: NumberFormatTable = {
  arabic: format(decimal, Infinity),
  roman: format(romanNumeral),
  alphabetic: format((n) => letterNumber(n, LATIN), 780),
  ordinal: format((n) => `${n}${ordinalSuffix(n)}`, DEFAULT_MAX, 1),
  arabicdash: format((n) => `- ${n} -`),
  cardtext: format(englishCardinal),
  ordtext: format(englishOrdinal),
  dollartext: format((n) => `${englishCardinal(n)} and 00/100`),
  hex: format((n) => n.toString(16).toUpperCase(), 65535),
};

/** A number under a `\*` format switch, or undefined when the switch does not write it. */
export function writeFieldFormat(switchArgument: string, n: number): string | undefined {
  const name = switchArgument.toLowerCase();
  const text = writeNumber(FIELD_FORMATS, name, n);
  if (text === undefined) return undefined;
  const upperFirst = /^\p{Lu}/u.test(switchArgument);
  if (name === 'roman') return upperFirst ? text : text.toLowerCase();
  if (name === 'alphabetic') return upperFirst ? text.toUpperCase() : text;
  if (name === 'hex' && !upperFirst && /[A-F]/.test(text)) return undefined;
  return text;
}

export type Capitals = 'upper' | 'lower' | 'firstcap' | 'caps';

/** A field result under its capitals switch; `caps` is not written. */
export function withCapitals(text: string, capitals: Capitals | undefined): string | undefined {
  switch (capitals) {
    case 'upper': return text.toUpperCase();
    case 'lower': return text.toLowerCase();
    case 'firstcap': return capitalised(text);
    case 'caps': return undefined;
    default: return text;
  }
}

const PICTURE = /^(?:'([^']*)')?(x?)([#0,]+)(?:\.(0*))?(?:'([^']*)')?$/;

/** The whole number n under a `\#` picture, or undefined when the picture is of another form or does not write n. */
export function writePicture(picture: string, n: number, decimalSymbol = '.'): string | undefined {
  const m = PICTURE.exec(picture);
  if (!m || !Number.isInteger(n) || n < 0) return undefined;
  const [, before = '', truncating, placeholders, decimals, after = ''] = m;
  const zeros = placeholders.split('0').length - 1;
  const places = zeros + placeholders.split('#').length - 1;
  if (places === 0 || (n === 0 && zeros === 0)) return undefined;
  const digits = String(n).padStart(zeros, '0');
  if (truncating && digits.length > places) return undefined;
  const grouped = placeholders.includes(',') ? digits.replace(/\B(?=(\d{3})+$)/g, ',') : digits;
  const fraction = decimals === undefined ? '' : decimalSymbol + decimals;
  return before + ' '.repeat(Math.max(0, places - digits.length)) + grouped + fraction + after;
}

/**
 * A number under a picture of "#", "0" and "," alone, as the writer's own field results take it:
 * zeros pad, and a number shorter than the picture's places is refused rather than padded with blanks.
 */
export function writeDigitPicture(picture: string, n: number): string | undefined {
  if (!isDigitPicture(picture) || !Number.isSafeInteger(n) || n < 0) return undefined;
  const zeros = picture.split('0').length - 1;
  const places = zeros + picture.split('#').length - 1;
  if (zeros === 0 && n === 0) return undefined;
  const digits = String(n).padStart(zeros, '0');
  if (digits.length < places) return undefined;
  return picture.includes(',') ? digits.replace(/\B(?=(\d{3})+$)/g, ',') : digits;
}

export const isDigitPicture = (picture: string) => /^[#0,]*[#0][#0,]*$/.test(picture);
