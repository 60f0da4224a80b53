// The part of the paginator's interface the preview uses.
declare module 'pagedjs' {
  interface Hook {
    register(task: (...args: unknown[]) => unknown): void;
  }
  export class Previewer {
    polisher: { destroy(): void };
    chunker: {
      total: number;
      /** the characters of the last few pages on average; none before the first page is done */
      maxChars: number | undefined;
      /** the layout's settings: `maxChars`, when set, is where a page is first measured for overflow */
      settings: { maxChars?: number };
      hooks: { afterPageLayout: Hook; beforePageLayout: Hook; beforeParsed: Hook; afterParsed: Hook };
      /** the queue the pages are laid out through, one task after another; `tick` schedules the next */
      q: { tick: (task: () => void) => void };
    };
    preview(content: DocumentFragment, stylesheets: Record<string, string>[], renderTo: HTMLElement): Promise<{ total: number }>;
  }
}
