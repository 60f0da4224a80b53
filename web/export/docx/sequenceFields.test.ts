import { describe, expect, it } from 'vitest';
import { numberSequenceFields, parseSequenceField } from './sequenceFields';
import { body, complexField, HEADINGS, paragraph, run } from './testing/fixtures';
import { writerTree, writerXml } from './testing/writerXml';

const OLD = '?';
const seq = (instruction: string) => paragraph(complexField(instruction, OLD));
const heading = (level: number, properties = '') => paragraph(run(`Chapter ${level}`), `Heading${level}`, properties);

/** The result each sequence field shows after numbering, in order ("?" where the old one stayed). */
function numbered(blocks: string[], comments?: string): string[] {
  const node = writerTree(body(...blocks));
  numberSequenceFields(node, { styles: writerTree(HEADINGS), comments: comments && writerTree(comments) });
  return [...writerXml(node).matchAll(/separate"\/>(?:<\/w:r><w:r><w:rPr><w:b\/><\/w:rPr>)?<w:t xml:space="preserve">([^<]*)<\/w:t>/g)].map((m) => m[1]);
}

describe('sequence numbers', () => {
  const cases: [string, string[], string[]][] = [
    ['counts on', [seq('SEQ Figure'), seq('SEQ figure \\* MERGEFORMAT'), seq('SEQ Table')], ['1', '2', '1']],
    ['restarts after each heading 1',
      [heading(1), seq('SEQ Figure \\s 1'), seq('SEQ Figure \\s 1'), heading(2), seq('SEQ Figure \\s 1'), heading(1), seq('SEQ Figure \\s 1')],
      ['1', '2', '3', '1']],
    ['a heading with another outline level makes the next number unknown',
      [heading(1), seq('SEQ Figure \\s 1'), heading(2, '<w:outlineLvl w:val="4"/>'), seq('SEQ Figure \\s 1')], ['1', OLD]],
    ['a deletion makes every following number unknown until a reset',
      [seq('SEQ Figure'), `<w:p><w:del>${complexField('SEQ Figure', OLD).replace(/instrText/g, 'delInstrText')}</w:del></w:p>`,
        seq('SEQ Figure'), seq('SEQ Figure \\c'), seq('SEQ Figure \\r 5'), seq('SEQ Figure')],
      ['1', OLD, OLD, OLD, '5', '6']],
    ['repeats, hides and formats', [seq('SEQ Figure'), seq('SEQ Figure \\c \\* roman'), seq('SEQ Figure \\h'), seq('SEQ Figure \\* ALPHABETIC')],
      ['1', 'i', '', 'C']],
    ['a picture, or capitals beside roman, write nothing but count',
      [seq('SEQ Figure \\# 00'), seq('SEQ Figure \\* roman \\* Upper'), seq('SEQ Figure')], [OLD, OLD, '3']],
    ['a bookmark step changes nothing', [seq('SEQ Figure'), seq('SEQ Figure mark'), seq('SEQ Figure')], ['1', OLD, '2']],
    ['fields Word would not number are left alone', [seq('SEQ 1Figure'), seq('SEQ Figure \\q'), seq('SEQ Figure \\n \\c'), seq('SEQ Figure')],
      [OLD, OLD, OLD, '1']],
    ['a fallback is skipped entirely',
      [`<w:p><mc:AlternateContent><mc:Fallback>${complexField('SEQ Figure', OLD)}</mc:Fallback></mc:AlternateContent></w:p>`, seq('SEQ Figure')],
      [OLD, '1']],
  ];
  it.each(cases)('%s', (_what, blocks, expected) => {
    expect(numbered(blocks)).toEqual(expected);
  });

  it('never numbers an identifier the comments part uses', () => {
    const comments = `<w:comments><w:comment w:id="0">${paragraph('<w:fldSimple w:instr=" SEQ figure ">' + run('1') + '</w:fldSimple>')}</w:comment></w:comments>`;
    expect(numbered([seq('SEQ Figure'), seq('SEQ Table')], comments)).toEqual([OLD, '1']);
  });

  it('reads identifiers in lower case and steps from their switches', () => {
    expect(parseSequenceField(' seq "Figure" \\r3 \\h')).toEqual({
      identifier: 'figure', step: { kind: 'reset', to: 3 }, hidden: true, format: undefined, written: true,
    });
    expect(parseSequenceField('SEQUENCE Figure')).toBeUndefined();
    expect(parseSequenceField('SEQ Figure \\s')).toBeUndefined();
  });
});
