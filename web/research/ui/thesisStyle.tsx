// What the research panels and dialogs share: the thesis's citation style, set up in the
// thesis's language before anything is formatted, and a formatted entry on screen.
import type { TextRun } from '../../export/runs';
import { runsToHtml } from '../../export/runs';
import { citationStyle, setCitationLanguage } from '../../export/citations';
import { documentLanguage } from '../../document/labels';
import { DEFAULT_META } from '../../document/newProject';
import { useAppStore } from '../../document/store';

/** The thesis's style id; an English export before must not leave the formatters in English. */
export function useThesisStyle(): string {
  const project = useAppStore((state) => state.project);
  const styleId = citationStyle(project?.meta.citationStyle ?? DEFAULT_META.citationStyle).id;
  if (project) setCitationLanguage(documentLanguage(project));
  return styleId;
}

/**
 * Runs are escaped by runsToHtml; only its own <i> reaches the page. An entry takes the direction
 * of its own text, so an English entry stays left to right in a right-to-left interface.
 */
export function Runs({ runs, className }: { runs: readonly TextRun[]; className?: string }) {
  return <span className={className} dir="auto" dangerouslySetInnerHTML={{ __html: runsToHtml(runs) }} />;
}
