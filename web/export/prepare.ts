// The thesis as every output receives it: one language version, with survey reports turned into
// ordinary figures and paragraphs and the chosen transcripts appended as appendix chapters, so
// that the writers know neither surveys nor transcripts.
import type { Chapter, DocMark, DocNode, Project, Transcript } from '../document/project';
import { projectInLanguage } from '../document/translations';
import { columnLetters, reportLabel } from '../research/surveyReport/labels';
import { buildSurveyReport, REPORT_LAYOUT_WIDTHS, svgDataUrl, type ReportModel, type SurveyReportBuilder } from '../research/surveyReport/report';
import { qrSvg } from './html/qrCode';

export interface PrepareOptions {
  /** For paper: recordings are reached through a QR code instead of a link. */
  print?: boolean;
  /** The survey report engine; tests pass report data of their own. */
  buildReport?: SurveyReportBuilder;
}

/** "h:mm:ss" from one hour on, else "m:ss"; seconds rounded. */
export function clockDuration(seconds: number): string {
  const total = Math.max(0, Math.round(seconds));
  const mmss = (n: number) => `${Math.floor(n / 60)}:${String(n % 60).padStart(2, '0')}`;
  const hours = Math.floor(total / 3600);
  return hours > 0 ? `${hours}:${mmss(total % 3600).padStart(5, '0')}` : mmss(total);
}

/* ---------- Nodes ---------- */

const text = (value: string, marks: DocMark[] = []): DocNode => (marks.length ? { type: 'text', text: value, marks } : { type: 'text', text: value });
const paragraph = (content: DocNode[], attrs?: Record<string, unknown>): DocNode =>
  attrs ? { type: 'paragraph', attrs, content } : { type: 'paragraph', content };
const ITALIC: DocMark = { type: 'italic' };
const BOLD: DocMark = { type: 'bold' };
const CENTRED = { textAlign: 'center' };
const link = (url: string): DocNode => text(url, [{ type: 'link', attrs: { href: url } }]);

function figure(id: string, svg: string, caption: string, width: number, plain = false): DocNode {
  const attrs: Record<string, unknown> = { id, imageId: null, src: svgDataUrl(svg), caption, width };
  if (plain) attrs.plain = true;
  return { type: 'figure', attrs };
}

/* ---------- Survey reports ---------- */

/** The chart with a thin rounded frame drawn last, inside its view box. */
function framedSvg(svg: string): string {
  const box = /viewBox\s*=\s*["']\s*[-\d.]+[\s,]+[-\d.]+[\s,]+([\d.]+)[\s,]+([\d.]+)\s*["']/.exec(svg);
  const end = svg.lastIndexOf('</svg>');
  if (!box || end < 0) return svg;
  const rect = `<rect x="0.75" y="0.75" width="${Number(box[1]) - 1.5}" height="${Number(box[2]) - 1.5}" ` +
    'fill="none" stroke="#bdb9ad" stroke-width="1.5" rx="6"/>';
  return svg.slice(0, end) + rect + svg.slice(end);
}

function reportNodes(report: ReportModel, idStem: string): DocNode[] {
  const nodes: DocNode[] = [];
  if (report.intro.trim()) nodes.push(paragraph([text(report.intro, [ITALIC])]));
  const width = REPORT_LAYOUT_WIDTHS[report.layout] ?? 100;
  for (const item of report.items) {
    if (item.svg) nodes.push(figure(`rep-${idStem}-${item.blockId}`, report.frame ? framedSvg(item.svg) : item.svg, item.caption, width));
    else if (item.caption) nodes.push(paragraph([text(item.caption, [BOLD])]));
    const facts = [item.stats, item.note].filter((part): part is string => !!part?.trim()).join(' — ');
    if (facts) nodes.push(paragraph([text(facts)], CENTRED));
    if (item.quotes?.length) {
      nodes.push({ type: 'blockquote', content: item.quotes.map((quote) => paragraph([text(`«${quote}»`, [ITALIC])])) });
    }
  }
  return nodes;
}

const stringAttr = (node: DocNode, name: string) => (typeof node.attrs?.[name] === 'string' ? (node.attrs[name] as string) : '');

/** What a survey-report node of the editor prints as; nothing when its survey or report is gone. */
export function surveyReportToNodes(project: Project, node: DocNode, lang: string, buildReport: SurveyReportBuilder = buildSurveyReport): DocNode[] {
  const survey = project.surveys.find((entry) => entry.id === stringAttr(node, 'surveyId'));
  const report = survey?.reports.find((entry) => entry.id === stringAttr(node, 'reportId')) ?? survey?.reports[0];
  if (!survey || !report) return [];
  const model = buildReport(survey, report, lang, project.meta.font);
  return model ? reportNodes(model, stringAttr(node, 'id') || survey.id) : [];
}

/** The node with every survey report below it replaced; the same node when it holds none. */
function withReportsReplaced(node: DocNode, replace: (report: DocNode) => DocNode[]): DocNode {
  if (!node.content) return node;
  let changed = false;
  const content = node.content.flatMap((child) => {
    if (child.type === 'surveyReport') {
      changed = true;
      return replace(child);
    }
    const next = withReportsReplaced(child, replace);
    if (next !== child) changed = true;
    return [next];
  });
  return changed ? { ...node, content } : node;
}

/* ---------- Transcript appendices ---------- */

function shortDate(at: number, lang: string): string {
  try {
    return new Intl.DateTimeFormat(lang, { dateStyle: 'short' }).format(at);
  } catch {
    return new Intl.DateTimeFormat('en', { dateStyle: 'short' }).format(at);
  }
}

/** A transcript printed in full after the last chapter, as appendix A, B, … */
export function transcriptAppendixChapter(transcript: Transcript, index: number, lang: string, options: Pick<PrepareOptions, 'print'> = {}): Chapter {
  const label = (key: Parameters<typeof reportLabel>[1]) => reportLabel(lang, key);
  const facts = [`${label('audioFile')}: ${transcript.fileName}`];
  if (transcript.durationSec > 0) facts.push(`${label('duration')}: ${clockDuration(transcript.durationSec)}`);
  facts.push(`${label('recorded')} ${shortDate(transcript.createdAt, lang)}`);
  if (transcript.engine) facts.push(`${label('transcribedWith')} ${transcript.engine}`);
  const content: DocNode[] = [paragraph([text(facts.join(' · '), [ITALIC])])];
  const url = transcript.publicUrl;
  if (url && options.print) {
    content.push(figure(`appx-qr-${transcript.id}`, qrSvg(url, { color: '#111111', background: '#FFFFFF' }), label('listen'), 25, true));
    content.push(paragraph([link(url)], CENTRED));
  } else if (url) {
    content.push(paragraph([text(`${label('listenLink')}: `, [BOLD]), link(url)]));
  }
  content.push({ type: 'horizontalRule' }, ...(transcript.content.content ?? []));
  return {
    id: `appx-${transcript.id}`,
    title: `${label('appendix')} ${columnLetters(index)} — ${transcript.title}`,
    numbered: false,
    appendix: true,
    content: { type: 'doc', content },
  };
}

/* ---------- The whole preparation ---------- */

export function projectWithAppendices(project: Project, lang: string, options: PrepareOptions = {}): Project {
  const appendices = project.transcripts.filter((transcript) => transcript.appendix);
  if (project.surveys.length === 0 && appendices.length === 0) return project;
  let chapters = project.chapters;
  if (project.surveys.length > 0) {
    const replace = (node: DocNode) => surveyReportToNodes(project, node, lang, options.buildReport);
    chapters = chapters.map((chapter) => {
      const content = withReportsReplaced(chapter.content, replace);
      return content === chapter.content ? chapter : { ...chapter, content };
    });
  }
  const appended = appendices.map((transcript, i) => transcriptAppendixChapter(transcript, i, lang, options));
  return { ...project, chapters: [...chapters, ...appended] };
}

/** The project one output writes: the language version, prepared. */
export function projectForExport(project: Project, lang: string, options: PrepareOptions = {}): Project {
  return projectWithAppendices(projectInLanguage(project, lang), lang, options);
}
