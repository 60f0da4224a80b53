// The marks of a long chapter run to tens of thousands (a repetitive text can mark nearly every
// word). As elements they make every keystroke's work scale with them: the browser's editing
// and selection over the editor, and React's commits, which walk the focused editor's whole DOM to
// save its selection. So the view draws only the marks of the blocks near the visible part of
// the editor; the whole set stays the extension's state, where passes, clicks and counts read it.
import { Plugin, PluginKey, type EditorState, type PluginSpec, type Transaction } from '@tiptap/pm/state';
import { DecorationSet, type EditorView } from '@tiptap/pm/view';

/** A stretch of whole top-level blocks, in document positions. */
export interface DrawnWindow {
  from: number;
  to: number;
}

/** The marks drawn: those inside the window, or all of them while no window is known (null). */
interface DrawnMarks {
  window: DrawnWindow | null;
  drawn: DecorationSet;
}

/** A mark extension's two keys: the whole set of its marks, and the part of it the view draws. */
export interface MarkLayer {
  marks: PluginKey<DecorationSet>;
  drawn: PluginKey<DrawnMarks>;
}

// Drawn: the visible part of the editor and one window height above and below. A scroll redraws
// once less than a quarter of a height stays drawn beyond the visible part, so small scrolls and
// the scrolling that follows the caret redraw nothing.
const DRAWN_SCREENS = 1;
const KEPT_SCREENS = 0.25;

export function markLayer(name: string): MarkLayer {
  return { marks: new PluginKey<DecorationSet>(name), drawn: new PluginKey<DrawnMarks>(`${name}-drawn`) };
}

/** The layer's whole set of marks in this state. */
export const marksOf = (layer: MarkLayer, state: EditorState): DecorationSet => layer.marks.getState(state) ?? DecorationSet.empty;

/** Replaces the layer's marks, drawing those of the blocks near the visible part of the editor. */
export function showMarks(view: EditorView, layer: MarkLayer, marks: DecorationSet): void {
  if (view.isDestroyed) return;
  const tr = view.state.tr.setMeta(layer.marks, marks).setMeta(layer.drawn, visibleWindow(view, DRAWN_SCREENS));
  view.dispatch(tr.setMeta('addToHistory', false));
}

function mapWindow(window: DrawnWindow, tr: Transaction): DrawnWindow {
  return { from: tr.mapping.map(window.from, -1), to: tr.mapping.map(window.to, 1) };
}

/**
 * The layer's two plugins: the one that keeps its marks, mapped through every transaction and
 * replaced by `showMarks` (with the extension's view and props), then the one that draws them.
 */
export function markPlugins(layer: MarkLayer, spec: Pick<PluginSpec<DecorationSet>, 'view' | 'props'>): Plugin[] {
  const marks = new Plugin<DecorationSet>({
    key: layer.marks,
    state: {
      init: () => DecorationSet.empty,
      apply: (tr, set) => (tr.getMeta(layer.marks) as DecorationSet | undefined) ?? set.map(tr.mapping, tr.doc),
    },
    ...spec,
  });
  return [marks, drawnMarksPlugin(layer)];
}

/** Draws the part of the layer's marks near the visible part of the editor; it reads the marks' plugin, which comes first. */
function drawnMarksPlugin(layer: MarkLayer): Plugin<DrawnMarks> {
  return new Plugin<DrawnMarks>({
    key: layer.drawn,
    state: {
      init: (_, state) => ({ window: null, drawn: marksOf(layer, state) }),
      apply(tr, { window, drawn }, _previous, state) {
        const measured = tr.getMeta(layer.drawn) as DrawnWindow | null | undefined;
        const next = measured !== undefined ? measured : window && mapWindow(window, tr);
        const marks = marksOf(layer, state);
        if (!next) return { window: null, drawn: marks };
        // Decorations equal to the drawn ones leave their blocks' elements as they are.
        const redrawn = measured !== undefined || tr.getMeta(layer.marks) !== undefined;
        return { window: next, drawn: redrawn ? DecorationSet.create(tr.doc, marks.find(next.from, next.to)) : drawn.map(tr.mapping, tr.doc) };
      },
    },
    props: { decorations: (state) => layer.drawn.getState(state)?.drawn },
    view: (view) => followScrolling(view, layer),
  });
}

const covers = (window: DrawnWindow | null, needed: DrawnWindow | null) =>
  window === null ? needed === null : needed !== null && window.from <= needed.from && needed.to <= window.to;

/** Redraws when scrolling or resizing brings blocks whose marks are not drawn near the visible part. */
function followScrolling(view: EditorView, layer: MarkLayer) {
  let frame = 0;
  const check = () => {
    frame = 0;
    if (view.isDestroyed || marksOf(layer, view.state) === DecorationSet.empty) return;
    if (covers(layer.drawn.getState(view.state)?.window ?? null, visibleWindow(view, KEPT_SCREENS))) return;
    view.dispatch(view.state.tr.setMeta(layer.drawn, visibleWindow(view, DRAWN_SCREENS)).setMeta('addToHistory', false));
  };
  const schedule = () => {
    if (!frame) frame = requestAnimationFrame(check);
  };
  const resizes = typeof ResizeObserver === 'function' ? new ResizeObserver(schedule) : null;
  resizes?.observe(view.dom);
  // Scroll events do not bubble: a capturing listener hears the editor's scrolling container, whichever it is.
  document.addEventListener('scroll', schedule, { capture: true, passive: true });
  window.addEventListener('resize', schedule);
  return {
    destroy() {
      if (frame) cancelAnimationFrame(frame);
      resizes?.disconnect();
      document.removeEventListener('scroll', schedule, { capture: true });
      window.removeEventListener('resize', schedule);
    },
  };
}

/**
 * The top-level blocks that lie within `screens` window heights of the visible part of the
 * window, found by halving over the blocks' boxes; null when the editor has no layout (hidden,
 * or a document without a layout engine), where everything is drawn.
 */
export function visibleWindow(view: EditorView, screens: number): DrawnWindow | null {
  const height = window.innerHeight;
  if (height === 0 || view.dom.getBoundingClientRect().height === 0) return null;
  const top = -screens * height;
  const bottom = (1 + screens) * height;
  const starts: number[] = [];
  view.state.doc.forEach((_node, offset) => void starts.push(offset));
  const box = (i: number) => (view.nodeDOM(starts[i]) as Element | null)?.getBoundingClientRect?.();
  const firstFrom = (below: (i: number) => boolean) => {
    let low = 0;
    let high = starts.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (below(middle)) high = middle;
      else low = middle + 1;
    }
    return low;
  };
  const first = firstFrom((i) => (box(i)?.bottom ?? 0) >= top);
  const pastLast = firstFrom((i) => (box(i)?.top ?? 0) > bottom);
  const from = starts[first] ?? view.state.doc.content.size;
  const to = pastLast > first ? starts[pastLast - 1] + view.state.doc.child(pastLast - 1).nodeSize : from;
  return { from, to };
}
