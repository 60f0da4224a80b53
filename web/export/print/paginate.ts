// Lays the thesis HTML out into pages inside a host element with the paginator, which is
// loaded only when a preview first opens. Fonts and pictures are ready before the first line
// is measured; otherwise the fallback font is measured and every break is wrong.

import { pageReferenceResolver } from './pageRefs';

export interface Pagination {
  /** Resolves to the page count; rejects when the paginator fails or the run is cancelled. */
  done: Promise<number>;
  /** Stops the run, removes the paginator's styles and empties the host. Safe to call twice. */
  cancel(): void;
}

export const STYLESHEET_NAME = 'scriptor-print.css';

export class PaginationCancelled extends Error {
  constructor() {
    super('pagination cancelled');
  }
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

/** A picture that cannot be decoded is printed as the browser shows it; it must not stop the preview. */
async function imagesDecoded(content: DocumentFragment): Promise<void> {
  await Promise.all([...content.querySelectorAll('img')].map((source) => {
    const image = new Image();
    image.src = source.src;
    return image.decode().catch(() => undefined);
  }));
}

export function paginate(html: string, css: string, host: HTMLElement): Pagination {
  let cancelled = false;
  let previewer: import('pagedjs').Previewer | null = null;
  const checkpoint = () => {
    if (cancelled) throw new PaginationCancelled();
  };
  const cleanUp = () => {
    previewer?.polisher.destroy();
    previewer = null;
    host.replaceChildren();
  };
  const run = async () => {
    const template = document.createElement('template');
    template.innerHTML = html;
    const [{ Previewer }] = await Promise.all([import('pagedjs'), fontsReady(css), imagesDecoded(template.content)]);
    checkpoint();
    previewer = new Previewer();
    // The paginator has no cancel of its own: a cancelled run fails at its next page.
    previewer.chunker.hooks.afterPageLayout.register(checkpoint);
    previewer.chunker.hooks.afterPageLayout.register(pageReferenceResolver() as (page: unknown) => void);
    const flow = await previewer.preview(template.content, [{ [STYLESHEET_NAME]: css }], host);
    checkpoint();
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
