// Lays the thesis HTML out into pages inside a host element with the paginator, which is
// loaded only when a preview first opens. The pages stand in the host as they are laid out.
// Fonts are ready before the first line is measured, otherwise the fallback font is measured
// and every break is wrong; the paginator itself waits for the pictures of each page before
// measuring it.

import { numberPage, showPageCount, switchCountersOff } from './pageNumbers';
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
    countersOn = switchCountersOff();
    let pages = 0;
    const hooks = previewer.chunker.hooks.afterPageLayout;
    // The paginator has no cancel of its own: a cancelled run fails at its next page.
    hooks.register(checkpoint);
    hooks.register(numberPage as (page: unknown) => void);
    hooks.register(pageReferenceResolver() as (page: unknown) => void);
    hooks.register(() => options.onPage?.(++pages));
    const flow = await previewer.preview(template.content, [{ [STYLESHEET_NAME]: css }], host);
    checkpoint();
    showPageCount(host, flow.total);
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
