// The running head and foot line: one paragraph with three templates at the left margin, the
// centre and the right margin; page counters become fields that Word fills in.
import { PageNumber, Paragraph, Tab, TabStopType, TextRun, type ParagraphChild } from 'docx';
import type { ProjectMeta } from '../../document/project';
import { placeholderMeaning, templatePieces } from '../headerFooterTemplate';
import { STYLE } from './styles';
import { textRuns } from './text';

export type TemplateMeta = Pick<ProjectMeta, 'title' | 'subtitle' | 'author' | 'university' | 'academicYear' | 'supervisor'>;

/** The runs of one template; `running` is what "capitolo" stands for in this section. */
export function templateRuns(template: string, meta: TemplateMeta, running: string): ParagraphChild[] {
  return templatePieces(template).flatMap((piece): ParagraphChild[] => {
    if (piece.kind === 'text') return textRuns(piece.text);
    const meaning = placeholderMeaning(piece.name, meta);
    switch (meaning.kind) {
      case 'page': return [new TextRun({ children: [PageNumber.CURRENT] })];
      case 'pages': return [new TextRun({ children: [PageNumber.TOTAL_PAGES] })];
      case 'chapter': return textRuns(running);
      case 'meta': return textRuns(meaning.value);
      case 'unknown': return textRuns(piece.written);
    }
  });
}

export interface LineTemplates {
  left: string;
  center: string;
  right: string;
}

export function headerFooterLine(templates: LineTemplates, meta: TemplateMeta, running: string, textWidth: number): Paragraph {
  if (!templates.left && !templates.center && !templates.right) return new Paragraph({});
  return new Paragraph({
    style: STYLE.headerFooter,
    tabStops: [
      { type: TabStopType.CENTER, position: Math.round(textWidth / 2) },
      { type: TabStopType.RIGHT, position: textWidth },
    ],
    children: [
      ...templateRuns(templates.left, meta, running),
      new TextRun({ children: [new Tab()] }),
      ...templateRuns(templates.center, meta, running),
      new TextRun({ children: [new Tab()] }),
      ...templateRuns(templates.right, meta, running),
    ],
  });
}
