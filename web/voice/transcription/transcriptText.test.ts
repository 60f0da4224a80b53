import { describe, expect, it } from 'vitest';
import type { DocNode, TranscriptSegment } from '../../document/project';
import { newTranscript, parseClock, renameSpeaker, segmentsToDoc, speakerName } from './transcriptText';

const paragraphTexts = (doc: DocNode) => doc.content!.map((p) => (p.content ?? []).map((run) => run.text).join(''));
const seg = (start: number, end: number, text: string, speaker?: string): TranscriptSegment => ({ start, end, text, ...(speaker ? { speaker } : {}) });
const seconds = (n: number) => Array.from({ length: n }, (_, i) => seg(i, i + 1, `s${i}`));

describe('transcript paragraphs', () => {
  it.each([
    ['1 s segments without gaps make paragraphs of five', seconds(7), {}, ['[00:00] s0 s1 s2 s3 s4', '[00:05] s5 s6']],
    ['a gap over 2.5 s opens a paragraph', [seg(0, 1, 'a'), seg(3.5, 4, 'b'), seg(7, 8, 'c')], {}, ['[00:00] a b', '[00:07] c']],
    ['a comma is glued, a CJK end joins without space', [seg(0, 1, 'Sì'), seg(1, 2, ', certo'), seg(2, 3, '好'), seg(3, 4, '的')], {}, ['[00:00] Sì, certo 好的']],
    ['a segment over 900 characters stands alone', [seg(0, 1, 'a'), seg(1, 2, 'x'.repeat(901))], {}, ['[00:00] a', `[00:01] ${'x'.repeat(901)}`]],
    ['speakers break only where they change', [seg(0, 1, 'Allora', 'A'), seg(9, 10, 'iniziamo', 'A'), seg(3725, 3726, 'Bene', 'B')], { A: 'Marta' },
      ['[00:00] Marta: Allora iniziamo', '[01:02:05] Voce B: Bene']],
    ['a minute and five seconds', [seg(65, 66, 'x')], {}, ['[01:05] x']],
    ['no segments give one empty paragraph', [], {}, ['']],
  ])('%s', (_name, segments, speakers, expected) => {
    expect(paragraphTexts(segmentsToDoc(segments, speakers))).toEqual(expected);
  });

  it('puts stamp and speaker in bold runs and the words in a plain one', () => {
    const [paragraph] = segmentsToDoc([seg(0, 1, 'ciao', 'A')], {}).content!;
    expect(paragraph.content!.map((run) => [run.text, run.marks?.[0]?.type ?? null])).toEqual([['[00:00] ', 'bold'], ['Voce A: ', 'bold'], ['ciao', null]]);
  });
});

describe('speakers', () => {
  const made = () => newTranscript({
    title: 't', fileName: 'f.mp3', sizeBytes: 1, durationSec: 9, language: 'it', engine: 'AssemblyAI',
    segments: [seg(0, 1, 'a', 'B'), seg(1, 2, 'b', 'A'), seg(2, 3, 'Voce A: sì', 'B')],
  });

  it('lists each label once in order of first appearance', () => {
    const transcript = made();
    expect(Object.entries(transcript.speakers)).toEqual([['B', ''], ['A', '']]);
    expect([transcript.id.length, transcript.appendix, speakerName(transcript, 'A')]).toEqual([10, false, 'Voce A']);
  });

  it.each([
    ['a name', '  Marta ', 'Marta', ['[00:00] Voce B: a', '[00:01] Marta: b', '[00:02] Voce B: Voce A: sì']],
    ['an empty name', '  ', '', ['[00:00] Voce B: a', '[00:01] Voce A: b', '[00:02] Voce B: Voce A: sì']],
  ])('renaming A to %s rewrites only label runs', (_name, typed, stored, texts) => {
    const renamed = renameSpeaker(made(), 'A', typed);
    expect(renamed.speakers.A).toBe(stored);
    expect(paragraphTexts(renamed.content)).toEqual(texts);
  });

  it('renames a label that was named before', () => {
    const first = { ...made(), ...renameSpeaker(made(), 'B', 'Intervistatore') };
    expect(paragraphTexts(renameSpeaker(first, 'B', 'Io').content)[0]).toBe('[00:00] Io: a');
  });
});

describe('reading time stamps', () => {
  it.each([
    ['[01:05] testo', 65], ['  [1:05]', 65], ['[01:02:05] x', 3725], ['[100:00:00]', 360000],
    ['[1:5] x', null], ['01:05', null], ['x [01:05]', null], ['[001:05]', null], ['', null],
  ])('%j gives %s', (text, seconds) => expect(parseClock(text)).toBe(seconds));
});
