// The text of a transcript: timed paragraphs, each opened by a bold "[mm:ss] " stamp and, when
// the service told speakers apart, the speaker's bold name.
import type { DocNode, Transcript, TranscriptSegment } from '../../document/project';
import { newId } from '../../document/newProject';
import { translate } from '../../i18n';
import { formatClock } from './clock';

const GAP_SECONDS = 2.5;
const SEGMENTS_PER_PARAGRAPH = 5;
const LONG_SEGMENT = 900;
const GLUED_START = /^[,.;:!?)]/;
const CJK_END = /[\u3000-\u9fff]$/;

interface Paragraph {
  start: number;
  end: number;
  speaker?: string;
  text: string;
  count: number;
}

function opensParagraph(current: Paragraph | null, segment: TranscriptSegment): current is null {
  if (!current) return true;
  if (segment.speaker) return segment.speaker !== current.speaker;
  return segment.start > current.end + GAP_SECONDS || current.count >= SEGMENTS_PER_PARAGRAPH || segment.text.length > LONG_SEGMENT;
}

function defaultSpeakerName(label: string): string {
  return `${translate('Voce')} ${label}`;
}

const bold = (text: string): DocNode => ({ type: 'text', text, marks: [{ type: 'bold' }] });

export function segmentsToDoc(segments: TranscriptSegment[], speakers: Record<string, string>): DocNode {
  const paragraphs: Paragraph[] = [];
  let current: Paragraph | null = null;
  for (const segment of segments) {
    if (opensParagraph(current, segment)) {
      current = { start: segment.start, end: segment.end, speaker: segment.speaker, text: segment.text, count: 1 };
      paragraphs.push(current);
      continue;
    }
    const glued = GLUED_START.test(segment.text) || CJK_END.test(current.text);
    current.text += (glued ? '' : ' ') + segment.text;
    current.count += 1;
    current.end = segment.end;
  }
  if (paragraphs.length === 0) return { type: 'doc', content: [{ type: 'paragraph' }] };
  return {
    type: 'doc',
    content: paragraphs.map((paragraph) => {
      const runs = [bold(`[${formatClock(paragraph.start)}] `)];
      if (paragraph.speaker) runs.push(bold(`${speakers[paragraph.speaker] || defaultSpeakerName(paragraph.speaker)}: `));
      if (paragraph.text) runs.push({ type: 'text', text: paragraph.text });
      return { type: 'paragraph', content: runs };
    }),
  };
}

export function rebuildTranscriptContent(transcript: Pick<Transcript, 'segments' | 'speakers'>): DocNode {
  return segmentsToDoc(transcript.segments, transcript.speakers);
}

export type NewTranscriptFields = Pick<Transcript, 'title' | 'fileName' | 'sizeBytes' | 'durationSec' | 'language' | 'engine' | 'segments'>
  & Partial<Transcript>;

export function newTranscript(fields: NewTranscriptFields): Transcript {
  const speakers: Record<string, string> = {};
  for (const segment of fields.segments) if (segment.speaker && !(segment.speaker in speakers)) speakers[segment.speaker] = '';
  return {
    id: newId(),
    createdAt: Date.now(),
    speakers,
    content: segmentsToDoc(fields.segments, speakers),
    appendix: false,
    ...fields,
  };
}

export function speakerName(transcript: Pick<Transcript, 'speakers'>, label: string): string {
  return transcript.speakers[label] || defaultSpeakerName(label);
}

/** The new speakers map and the content with the speaker's label runs rewritten. */
export function renameSpeaker(transcript: Pick<Transcript, 'speakers' | 'content'>, label: string, newName: string): Pick<Transcript, 'speakers' | 'content'> {
  const oldText = `${speakerName(transcript, label)}: `;
  const name = newName.trim();
  const newText = `${name || defaultSpeakerName(label)}: `;
  const content: DocNode = {
    ...transcript.content,
    content: transcript.content.content?.map((paragraph) => ({
      ...paragraph,
      content: paragraph.content?.map((run, index) => (index < 2 && run.type === 'text' && run.text === oldText ? { ...run, text: newText } : run)),
    })),
  };
  return { speakers: { ...transcript.speakers, [label]: name }, content };
}

const STAMP = /^\s*\[(?:(\d+):)?(\d{1,2}):(\d{2})\]/;

/** The seconds of a paragraph's leading "[mm:ss]" or "[hh:mm:ss]" stamp, or null. */
export function parseClock(text: string): number | null {
  const match = STAMP.exec(text);
  if (!match) return null;
  return Number(match[1] ?? 0) * 3600 + Number(match[2]) * 60 + Number(match[3]);
}
