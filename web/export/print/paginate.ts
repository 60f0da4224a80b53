// Lays the thesis HTML out into pages inside a host element with the paginator, which is
// loaded only when a preview first opens. The pages stand in the host as they are laid out.
// Fonts are ready before the first line is measured, otherwise the fallback font is measured
// and every break is wrong; the paginator itself waits for the pictures of each page before
// measuring it.

import { numberPage, PAGE_COUNT_CONTENT, showPageCount, switchCountersOff } from './pageNumbers';
import { pageReferenceResolver } from './pageRefs';

export interface Pagination {
  /** Resolves to the page count; rejects when the paginator fails or the run is cancelled. */
  done: Promise<number>;
  /** Stops the run, removes the paginator's styles and empties the host. Safe to call twice. */
  cancel(): void;
}

export interface PaginateOptions {
  /** Called after each page is laid out, with the count of pages so far. */
  onPage?: (pages: number) => void;
}

export const STYLESHEET_NAME = 'scriptor-print.css';

export class PaginationCancelled extends Error {
  constructor() {
    super('pagination cancelled');
  }
}

/** Resolves in a task after the next frame, so that what came before is on screen. */
export function afterNextPaint(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
}

/** Pages are laid out one after another for this long before the window gets a frame. */
const SLICE_MS = 50;

/**
 * When the paginator's queue runs its next task. The paginator waits for a frame before each
 * page; in the window every such frame paints the pages on screen again, which made the preview
 * cost about half as much again as the pagination alone. Pages follow each other within a slice,
 * and a frame comes between slices, so the window still answers and shows the pages as they come.
 */
export function slicedTick(sliceMs = SLICE_MS): (task: () => void) => void {
  let sliceStart = performance.now();
  return (task) => {
    if (performance.now() - sliceStart < sliceMs) {
      queueMicrotask(task);
      return;
    }
    void afterNextPaint().then(() => {
      sliceStart = performance.now();
      task();
    });
  };
}

/** The share of the recent pages' characters after which a page is first measured for overflow. */
const MEASURE_FROM_SHARE = 0.8;

/**
 * From how many characters on a page the paginator measures it for overflow. It measures after
 * every node it adds once the page holds that many characters, and takes the number from its
 * first page alone: the title page, a few hundred characters, so that every later page was
 * measured, a layout of the whole page each time, at every paragraph of its second half and
 * more. Measured from a share of the recent pages' length instead, a page is measured a few
 * times. The pages come out the same: the first node past the page's end is found as before,
 * and what was added after it goes on to the next page with it.
 */
function measureFrom(recentCharsPerPage: number | undefined): number | undefined {
  return recentCharsPerPage ? Math.max(1, Math.floor(recentCharsPerPage * MEASURE_FROM_SHARE)) : undefined;
}

/** Every family the stylesheet names, so that their faces load before measuring. */
function fontFamiliesOf(css: string): string[] {
  const families = new Set<string>();
  for (const match of css.matchAll(/font-family:\s*([^;}]+)/g)) families.add(match[1].trim());
  return [...families];
}

async function fontsReady(css: string): Promise<void> {
  const faces = ['', 'italic ', 'bold ', 'italic bold '];
  // A family with no face declared here loads nothing and resolves at once.
  await Promise.all(fontFamiliesOf(css).flatMap((family) =>
    faces.map((face) => document.fonts.load(`${face}12pt ${family}`).catch(() => []))));
  await document.fonts.ready;
}

export function paginate(html: string, css: string, host: HTMLElement, options: PaginateOptions = {}): Pagination {
  let cancelled = false;
  let previewer: import('pagedjs').Previewer | null = null;
  let countersOn: (() => void) | null = null;
  const checkpoint = () => {
    if (cancelled) throw new PaginationCancelled();
  };
  const cleanUp = () => {
    previewer?.polisher.destroy();
    previewer = null;
    countersOn?.();
    countersOn = null;
    host.replaceChildren();
  };
  const run = async () => {
    const template = document.createElement('template');
    template.innerHTML = html;
    // The parse above and the paginator's own below are long enough to be two frames apart.
    const [{ Previewer }] = await Promise.all([import('pagedjs'), fontsReady(css), afterNextPaint()]);
    checkpoint();
    previewer = new Previewer();
    const { chunker } = previewer;
    chunker.q.tick = slicedTick();
    // Reading the stylesheets, reading the content and the first page are long enough to be frames apart.
    chunker.hooks.beforeParsed.register(afterNextPaint);
    chunker.hooks.afterParsed.register(afterNextPaint);
    chunker.hooks.beforePageLayout.register(() => void (chunker.settings.maxChars = measureFrom(chunker.maxChars)));
    countersOn = switchCountersOff();
    let pages = 0;
    const hooks = chunker.hooks.afterPageLayout;
    // The paginator has no cancel of its own: a cancelled run fails at its next page.
    hooks.register(checkpoint);
    hooks.register(numberPage as (page: unknown) => void);
    hooks.register(pageReferenceResolver() as (page: unknown) => void);
    hooks.register(() => options.onPage?.(++pages));
    const flow = await previewer.preview(template.content, [{ [STYLESHEET_NAME]: css }], host);
    checkpoint();
    if (css.includes(PAGE_COUNT_CONTENT)) showPageCount(host, flow.total);
    return flow.total;
  };
  const done = run().catch((error: unknown) => {
    cleanUp();
    throw cancelled ? new PaginationCancelled() : error;
  });
  return {
    done,
    cancel() {
      if (cancelled) return;
      cancelled = true;
      cleanUp();
    },
  };
}
