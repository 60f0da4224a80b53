import { describe, expect, it } from 'vitest';
import { xmlSafeText } from './xmlText';

describe('xmlSafeText', () => {
  it.each([
    ['plain text and allowed white space stay', 'a\tb\nc\rd', 'a\tb\nc\rd'],
    ['C0 controls go', 'a\u0000b\u0001\u0008c\u000Ed\u001Fe', 'abcde'],
    ['vertical tab and form feed go without a line break', 'a\u000Bb\u000Cc', 'abc'],
    ['U+FFFE and U+FFFF go', 'a\uFFFEb\uFFFFc', 'abc'],
    ['a lone high surrogate goes', 'a\uD83Db', 'ab'],
    ['a lone low surrogate goes', 'a\uDE00b', 'ab'],
    ['a reversed pair goes', 'a\uDE00\uD83Db', 'ab'],
    ['a high surrogate at the end goes', 'ab\uD83D', 'ab'],
    ['a pair stays', 'a\uD83D\uDE00b', 'a\uD83D\uDE00b'],
    ['other text stays: bidi marks, CJK, DEL', 'a\u200F\u202Eb 中文 \u007F', 'a\u200F\u202Eb 中文 \u007F'],
  ])('%s', (_, input, expected) => {
    expect(xmlSafeText(input)).toBe(expected);
  });

  it('turns vertical tab and form feed into the line break the format has', () => {
    expect(xmlSafeText('a\u000Bb\u000Cc\u0001', '\n')).toBe('a\nb\nc');
  });
});
