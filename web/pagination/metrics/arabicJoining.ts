// Widths of Arabic letters in their joined forms (isolated, final, initial, medial).
import { decodeTenths } from './encoding';
import { isMark } from './characterIndex';

export const ARABIC_LETTERS = 'ءآأؤإئابةتثجحخدذرزسشصضطظعغفقكلمنهوىيپچژکگی';
const ALEF_FORMS = 'آأإا';
const RIGHT_JOINING = new Set('آأؤإاةدذرزوژ');
const TATWEEL = '\u0640';
const LAM = 'ل';
const LETTER_POSITION = new Map([...ARABIC_LETTERS].map((ch, i) => [ch, i]));
const LAM_ALEF_AT = ARABIC_LETTERS.length * 4;
const TATWEEL_AT = LAM_ALEF_AT + ALEF_FORMS.length * 2;

type Joining = 'causing' | 'none' | 'transparent' | 'right' | 'dual';

function joiningOf(ch: string): Joining {
  if (ch === TATWEEL || ch === '\u200d') return 'causing';
  if (ch === '\u200c' || ch === 'ء') return 'none';
  if (isMark(ch)) return 'transparent';
  if (RIGHT_JOINING.has(ch)) return 'right';
  return LETTER_POSITION.has(ch) ? 'dual' : 'none';
}

/** Whether the character is one the joined-form tables give a width for. */
export const hasJoinedWidth = (ch: string) => ch === TATWEEL || LETTER_POSITION.has(ch);

/**
 * Per character of `chars`, its joined-form width from the table (thousandths of an em), or
 * undefined for characters the table does not cover. The alef of a lam-alef adds nothing.
 */
export function joinedWidths(chars: string[], table: string): (number | undefined)[] {
  const values = decodeTenths(table);
  const classes = chars.map(joiningOf);
  const neighbour = (from: number, step: number): Joining => {
    for (let i = from + step; i >= 0 && i < chars.length; i += step) if (classes[i] !== 'transparent') return classes[i];
    return 'none';
  };
  const out: (number | undefined)[] = [];
  for (let i = 0; i < chars.length; i++) {
    const ch = chars[i];
    if (ch === TATWEEL) { out.push(values[TATWEEL_AT]); continue; }
    const letter = LETTER_POSITION.get(ch);
    if (letter === undefined) { out.push(undefined); continue; }
    const before = neighbour(i, -1);
    const joinsPrevious = (classes[i] === 'dual' || classes[i] === 'right') && (before === 'dual' || before === 'causing');
    const alef = ch === LAM ? ALEF_FORMS.indexOf(chars[i + 1] ?? '') : -1;
    if (alef >= 0) {
      out.push(values[LAM_ALEF_AT + alef * 2 + (joinsPrevious ? 1 : 0)], 0);
      i++;
      continue;
    }
    const after = neighbour(i, 1);
    const joinsNext = classes[i] === 'dual' && (after === 'dual' || after === 'right' || after === 'causing');
    const form = joinsPrevious ? (joinsNext ? 3 : 1) : joinsNext ? 2 : 0;
    out.push(values[letter * 4 + form]);
  }
  return out;
}
