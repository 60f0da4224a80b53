import { describe, expect, it } from 'vitest';
import { scanContent } from './contentScan';

const bytes = (text: string) => Uint8Array.from(text, (ch) => ch.charCodeAt(0));

describe('scanContent', () => {
  it.each([
    ['CMYK fill colour', '0 0 0 1 k 0 0 10 10 re f', { cmyk: true, lzw: false }],
    ['CMYK stroke colour', '0.1 0.2 0.3 0.4 K', { cmyk: true, lzw: false }],
    ['the device CMYK space by name', '/DeviceCMYK cs 0 0 0 1 sc', { cmyk: true, lzw: false }],
    ['RGB colour and a named space', '1 0 0 rg /CS0 cs 0.5 scn', { cmyk: false, lzw: false }],
    ['a "k" inside text, with escaped and nested parentheses', 'BT (a \\) k (b) k) Tj <6b> Tj ET', { cmyk: false, lzw: false }],
    ['a "k" in a comment', '% 0 0 0 1 k\n1 g', { cmyk: false, lzw: false }],
    ['an inline CMYK picture', 'BI /W 1 /H 1 /CS /CMYK /BPC 8 ID \u0000\u0000\u0000\u00ff EI', { cmyk: true, lzw: false }],
    ['an inline LZW picture', 'BI /W 1 /H 1 /CS /RGB /BPC 8 /F [/AHx /LZW] ID 8000 EI', { cmyk: false, lzw: true }],
    ['an inline picture whose data reads "k" and "EIk"', 'BI /W 4 /H 1 /CS /G /BPC 8 ID  k EIk EI 1 g', { cmyk: false, lzw: false }],
  ])('finds %s', (_, content, facts) => {
    expect(scanContent(bytes(content))).toEqual(facts);
  });
});
