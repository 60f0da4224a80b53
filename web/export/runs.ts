// Formatted citation text as a list of runs, each roman or italic.
import { escapeHtml } from '../document/html';

export interface TextRun {
  t: string;
  i: boolean;
}

// Appends runs, skipping empty texts and merging neighbours of the same slant so that
// callers (and tests) see one run per change of style.
export class CitationRuns {
  private readonly runs: TextRun[] = [];

  roman(text: string): this {
    return this.push(text, false);
  }

  italic(text: string): this {
    return this.push(text, true);
  }

  // A closing full stop that never doubles one already there ("s.d." + "." stays "s.d.").
  stop(): this {
    return this.text().endsWith('.') ? this : this.roman('.');
  }

  append(runs: readonly TextRun[]): this {
    for (const run of runs) this.push(run.t, run.i);
    return this;
  }

  text(): string {
    return runsToText(this.runs);
  }

  build(): TextRun[] {
    return this.runs.map((run) => ({ ...run }));
  }

  private push(text: string, italic: boolean): this {
    if (!text) return this;
    const last = this.runs[this.runs.length - 1];
    if (last && last.i === italic) last.t += text;
    else this.runs.push({ t: text, i: italic });
    return this;
  }
}

export function runsToText(runs: readonly TextRun[]): string {
  return runs.map((run) => run.t).join('');
}

export function runsToHtml(runs: readonly TextRun[]): string {
  return runs
    .map((run) => {
      const text = escapeHtml(run.t);
      return run.i ? `<i>${text}</i>` : text;
    })
    .join('');
}

/** Italic runs between asterisks; `escape` makes each run's own text safe for the reader of the output. */
export function runsToMarkdown(runs: readonly TextRun[], escape: (text: string) => string = (text) => text): string {
  return runs.map((run) => (run.i && run.t.trim() ? `*${escape(run.t)}*` : escape(run.t))).join('');
}
