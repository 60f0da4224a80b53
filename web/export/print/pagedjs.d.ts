// The part of the paginator's interface the preview uses.
declare module 'pagedjs' {
  interface Hook {
    register(task: (...args: unknown[]) => unknown): void;
  }
  export class Previewer {
    polisher: { destroy(): void };
    chunker: { total: number; hooks: { afterPageLayout: Hook } };
    preview(content: DocumentFragment, stylesheets: Record<string, string>[], renderTo: HTMLElement): Promise<{ total: number }>;
  }
}
