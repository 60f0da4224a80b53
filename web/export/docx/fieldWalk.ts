// One walk over a part's fields in reading order. Complex fields open and close across runs and
// paragraphs, so one stack of open fields spans the whole walk; a field that gets a new result
// has it written right after its separator and loses its old result text (its run formatting stays).
import type { XmlAdapter } from '../../pagination/xmlTree';

export interface WalkContext {
  /** `fallback` inside `mc:Fallback`, `deleted` inside tracked deletions or moves away; `fallback` wins */
  within: 'counted' | 'fallback' | 'deleted';
  /** the instructions of the complex fields around this one, outermost first */
  enclosing: readonly string[];
  inTextBox: boolean;
}

/** A field's new result text, or undefined to leave it as it is. */
export type FieldResultOf = (instruction: string, context: WalkContext) => string | undefined;

export interface ParagraphHooks<N> {
  beforeParagraph?(paragraph: N): void;
  afterParagraph?(paragraph: N): void;
}

interface OpenField<N> {
  begin: N;
  instruction: string;
  inResult: boolean;
  newResult: boolean;
}

type Place = Pick<WalkContext, 'within' | 'inTextBox'>;

const OLD_RESULT_TEXT = new Set(['w:t', 'w:tab', 'w:br', 'w:cr']);
// Instruction text of a deleted field is written as its own element; the field still counts as one.
const INSTRUCTION_TEXT = new Set(['w:instrText', 'w:delInstrText']);

function placeBelow(name: string, place: Place): Place {
  if (name === 'mc:Fallback') return { ...place, within: 'fallback' };
  if ((name === 'w:del' || name === 'w:moveFrom') && place.within === 'counted') return { ...place, within: 'deleted' };
  if (name === 'w:txbxContent') return { ...place, inTextBox: true };
  return place;
}

export function walkFields<N>(adapter: XmlAdapter<N>, root: N, resultOf: FieldResultOf, hooks: ParagraphHooks<N> = {}): void {
  const visit = (node: N, place: Place, stack: OpenField<N>[]): void => {
    const children = adapter.contentOf(node);
    if (!children) return;
    for (let i = 0; i < children.length; i++) {
      const child = children[i];
      const name = adapter.nameOf(child);
      if (name === undefined) continue;
      const top = stack[stack.length - 1];
      if (name === 'w:fldChar') {
        const type = adapter.attributeOf(child, 'w:fldCharType');
        if (type === 'begin') stack.push({ begin: child, instruction: '', inResult: false, newResult: false });
        else if (type === 'end') stack.pop();
        else if (type === 'separate' && top && !top.inResult) {
          top.inResult = true;
          adapter.writeClean(top.begin, top.instruction);
          const enclosing = stack.slice(0, -1).map((field) => field.instruction);
          const result = resultOf(top.instruction, { ...place, enclosing });
          if (result !== undefined) {
            children.splice(i + 1, 0, adapter.textElement(result));
            i++;
            top.newResult = true;
          }
        }
      } else if (INSTRUCTION_TEXT.has(name)) {
        if (top && !top.inResult) top.instruction += adapter.textOf(child);
      } else if (OLD_RESULT_TEXT.has(name)) {
        if (top?.newResult) children.splice(i--, 1);
      } else if (name === 'w:fldSimple') {
        const enclosing = stack.map((field) => field.instruction);
        const result = resultOf(adapter.attributeOf(child, 'w:instr') ?? '', { ...place, enclosing });
        if (result !== undefined) adapter.setSimpleFieldResult(child, result);
        else visit(child, place, []);
      } else {
        if (name === 'w:p') hooks.beforeParagraph?.(child);
        visit(child, placeBelow(name, place), stack);
        if (name === 'w:p') hooks.afterParagraph?.(child);
      }
    }
  };
  visit(root, { within: 'counted', inTextBox: false }, []);
}
