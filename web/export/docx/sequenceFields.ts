// Sequence numbers (figure 1, 2, 3 ...) as Word counts them when it updates the body's fields.
// A number the count cannot be sure of is left unknown, and stays so until a reset: the field
// keeps its old result and Word numbers it on opening.
import { instructionTokens } from '../../pagination/model/fields';
import type { WriterNode } from '../../pagination/xmlTree';
import { headingLevel, readParagraphStyles } from './fieldStyles';
import { walkFields } from './fieldWalk';
import { formatPageNumber } from './pageFields';
import { childNamed, tree } from './writerTree';

type Step =
  | { kind: 'next' | 'repeat' | 'bookmark' }
  | { kind: 'reset'; to: number }
  | { kind: 'restart'; level: number };

export interface SequenceField {
  /** in lower case */
  identifier: string;
  step: Step;
  hidden: boolean;
  /** the `\*` format when one was given */
  format?: string;
  /** false when a picture, or capitals beside a format other than arabic, leave the number unwritten */
  written: boolean;
}

const SEQ = /^\s*SEQ(?![\p{L}\p{N}_])/iu;
const IDENTIFIER = /^[A-Za-z][A-Za-z0-9_]*$/;
const CAPITALS = new Set(['upper', 'lower', 'firstcap', 'caps']);
const IGNORED_FORMATS = new Set(['mergeformat', 'charformat', 'mergeformatinet']);

export const isSequenceInstruction = (instruction: string) => SEQ.test(instruction);

/** A `SEQ` instruction read; undefined when it is no sequence field or one Word would not number. */
export function parseSequenceField(instruction: string): SequenceField | undefined {
  const head = SEQ.exec(instruction);
  if (!head) return undefined;
  const [identifier, ...words] = instructionTokens(instruction.slice(head[0].length));
  if (identifier === undefined || !IDENTIFIER.test(identifier)) return undefined;
  let step: Step | undefined;
  let hidden = false;
  let picture = false;
  let capitals = false;
  let format: string | undefined;
  for (let i = 0; i < words.length; i++) {
    const word = words[i];
    const name = word.slice(0, 2).toLowerCase();
    const argument = () => (word.length > 2 ? word.slice(2) : (words[++i] ?? ''));
    const setStep = (next: Step) => {
      const first = step === undefined;
      step = next;
      return first;
    };
    if (!word.startsWith('\\')) {
      // A bookmark step stands first and alone.
      if (i !== 0 || words.length > 1) return undefined;
      step = { kind: 'bookmark' };
    } else if (word.length === 2 && (name === '\\c' || name === '\\n')) {
      if (!setStep({ kind: name === '\\c' ? 'repeat' : 'next' })) return undefined;
    } else if (name === '\\r' || name === '\\s') {
      const value = argument();
      if (!/^\d+$/.test(value)) return undefined;
      const next: Step = name === '\\r' ? { kind: 'reset', to: Number(value) } : { kind: 'restart', level: Number(value) };
      if (!setStep(next)) return undefined;
    } else if (word.length === 2 && name === '\\h') {
      hidden = true;
    } else if (name === '\\#') {
      if (!argument()) return undefined;
      picture = true;
    } else if (name === '\\*') {
      const value = argument();
      const lower = value.toLowerCase();
      if (!value) return undefined;
      if (CAPITALS.has(lower)) capitals = true;
      else if (!IGNORED_FORMATS.has(lower)) {
        if (format !== undefined) return undefined;
        format = value;
      }
    } else {
      return undefined;
    }
  }
  const written = !picture && !(capitals && format !== undefined && format.toLowerCase() !== 'arabic');
  return { identifier: identifier.toLowerCase(), step: step ?? { kind: 'next' }, hidden, format, written };
}

interface Counted {
  paragraph: number;
  step: Step['kind'] | 'deleted';
  level?: number;
}

interface Counter {
  value: number | undefined;
  history: Counted[];
}

/** The identifiers the comments part numbers on its own: the body never numbers them. */
function commentIdentifiers(comments: WriterNode | undefined): Set<string> {
  const found = new Set<string>();
  if (comments === undefined) return found;
  walkFields(tree, comments, (instruction) => {
    const identifier = isSequenceInstruction(instruction) ? instructionTokens(instruction.replace(SEQ, ''))[0] : undefined;
    if (identifier) found.add(identifier.toLowerCase());
    return undefined;
  });
  return found;
}

export interface SequenceContext {
  styles?: WriterNode;
  comments?: WriterNode;
}

export function numberSequenceFields(body: WriterNode, context: SequenceContext): void {
  const styles = readParagraphStyles(context.styles);
  const excluded = commentIdentifiers(context.comments);
  const counters = new Map<string, Counter>();
  const lastHeading: number[] = [];
  let lastUnclear = -1;
  let paragraph = -1;

  const restartValue = (counter: Counter, level: number): number | undefined => {
    let since = -1;
    for (let heading = 1; heading <= level; heading++) since = Math.max(since, lastHeading[heading] ?? -1);
    if (lastUnclear > since) return undefined;
    const earlier = counter.history.filter((field) => field.paragraph >= since);
    const steady = earlier.every((field) => field.step === 'next' || (field.step === 'restart' && field.level === level));
    return steady ? earlier.length + 1 : undefined;
  };

  walkFields(tree, body, (instruction, walk) => {
    if (walk.within === 'fallback') return undefined;
    const field = parseSequenceField(instruction);
    if (!field || excluded.has(field.identifier)) return undefined;
    const { step } = field;
    if (step.kind === 'bookmark' && walk.within === 'counted') return undefined;
    const counter = counters.get(field.identifier) ?? { value: 0, history: [] };
    counters.set(field.identifier, counter);
    let value: number | undefined;
    if (walk.within === 'deleted') value = undefined;
    else if (step.kind === 'reset') value = step.to;
    else if (step.kind === 'repeat') value = counter.value;
    else if (step.kind === 'restart') value = restartValue(counter, step.level);
    else value = counter.value === undefined ? undefined : counter.value + 1;
    counter.value = value;
    counter.history.push({
      paragraph,
      step: walk.within === 'deleted' ? 'deleted' : step.kind,
      level: step.kind === 'restart' ? step.level : undefined,
    });
    if (value === undefined || !field.written) return undefined;
    if (field.hidden && field.format === undefined) return '';
    return formatPageNumber(field.format ?? 'ARABIC', value);
  }, {
    beforeParagraph(node) {
      paragraph++;
      const level = headingLevel(styles, childNamed(node, 'w:pPr'));
      if (level === 'unclear') lastUnclear = paragraph;
      else if (level !== undefined) lastHeading[level] = paragraph;
    },
  });
}
