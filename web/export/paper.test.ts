import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_LAYOUT } from '../document/newProject';
import type { PageLayout } from '../document/project';
import {
  PAPER_PRESETS,
  exportPaper,
  hexToRgb,
  hsvToRgb,
  isHexColor,
  paperColors,
  paperTint,
  recentPaperColors,
  rememberPaperColor,
  rgbToHex,
  rgbToHsv,
  temperatureWord,
} from './paper';

const layout = (patch: Partial<PageLayout>): PageLayout => ({ ...DEFAULT_LAYOUT, ...patch });

describe('paper colours', () => {
  it.each([
    {
      name: 'warm paper at 2700 K',
      patch: { paperMode: 'temperature', paperTemperature: 2700 },
      colors: { bg: '#FFE3C9', text: '#111111', muted: '#75695E', link: '#1F4E79', line: '#B8A492', dark: false },
    },
    {
      name: 'near-neutral paper at 6500 K',
      patch: { paperMode: 'temperature', paperTemperature: 6500 },
      colors: { bg: '#FFFFFD', text: '#111111', muted: '#757574', link: '#1F4E79', line: '#B8B8B6', dark: false },
    },
    {
      name: 'dark paper',
      patch: { paperMode: 'color', paperColor: '#1E2128' },
      colors: { bg: '#1E2128', text: '#ECE9E1', muted: '#959593', link: '#9CC3F0', line: '#5C5D60', dark: true },
    },
  ] as const)('$name shows and exports with readable text', ({ patch, colors }) => {
    expect(paperColors(layout(patch))).toEqual(colors);
    expect(exportPaper(layout({ ...patch, paperInExport: true }))).toEqual(colors);
    expect(exportPaper(layout({ ...patch, paperInExport: false }))).toBeNull();
  });

  it.each([
    { name: 'an invalid stored colour', patch: { paperMode: 'color', paperColor: 'crema' } },
    { name: 'a colour that is white', patch: { paperMode: 'color', paperColor: '#fff' } },
    { name: 'the white mode', patch: { paperMode: 'white', paperColor: '#1E2128' } },
  ] as const)('$name gives white paper and no page colour in exports', ({ patch }) => {
    expect(paperColors(layout(patch))).toMatchObject({ bg: '#FFFFFF', text: '#111111', dark: false });
    expect(exportPaper(layout({ ...patch, paperInExport: true }))).toBeNull();
  });

  it('normalises a free colour to six upper-case digits', () => {
    expect(paperColors(layout({ paperMode: 'color', paperColor: ' #abc ' })).bg).toBe('#AABBCC');
  });

  it('counts a temperature that is not a positive number as 5000 K', () => {
    const neutral = paperTint(5000);
    for (const kelvin of [0, -300, Number.NaN, Number.POSITIVE_INFINITY]) {
      expect(paperColors(layout({ paperMode: 'temperature', paperTemperature: kelvin })).bg).toBe(neutral);
    }
  });

  it('never makes dark paper from a temperature of the slider', () => {
    for (let kelvin = 2700; kelvin <= 10000; kelvin += 100) {
      const { r, g, b } = hexToRgb(paperTint(kelvin));
      expect(Math.min(r, g, b), `${kelvin} K`).toBeGreaterThanOrEqual(173);
      expect(paperColors(layout({ paperMode: 'temperature', paperTemperature: kelvin })).dark).toBe(false);
    }
  });
});

describe('temperature words', () => {
  it.each([
    [3599, 'molto calda'],
    [3600, 'calda'],
    [4999, 'calda'],
    [5000, 'leggermente calda'],
    [6200, 'neutra'],
    [6800, 'neutra'],
    [6801, 'fredda'],
    [8500, 'molto fredda'],
  ])('%i K is "%s"', (kelvin, word) => {
    expect(temperatureWord(kelvin)).toBe(word);
  });
});

describe('hex colours', () => {
  it.each([
    ['#FBF7EC', true],
    ['fbf7ec', true],
    [' #abc ', true],
    ['#abcd', false],
    ['#FBF7E', false],
    ['#GGGGGG', false],
    ['', false],
  ])('%j is a colour: %s', (text, valid) => {
    expect(isHexColor(text)).toBe(valid);
  });

  it('reads short and partial texts the way they are typed', () => {
    expect(hexToRgb('#abc')).toEqual({ r: 0xaa, g: 0xbb, b: 0xcc });
    expect(hexToRgb('#12')).toEqual({ r: 0x12, g: 0, b: 0 });
    expect(rgbToHex({ r: 300, g: -4, b: 15.6 })).toBe('#FF0010');
  });
});

describe('HSV', () => {
  it.each([
    ['#FF0000', { h: 0, s: 100, v: 100 }],
    ['#00FFFF', { h: 180, s: 100, v: 100 }],
    ['#FF00FF', { h: 300, s: 100, v: 100 }],
    ['#000000', { h: 0, s: 0, v: 0 }],
    ['#808080', { h: 0, s: 0, v: 50.19607843137255 }],
  ])('%s is %o', (hex, hsv) => {
    expect(rgbToHsv(hexToRgb(hex))).toEqual(hsv);
  });

  it('turns every paper and a spread of colours back into themselves', () => {
    const colors = [...PAPER_PRESETS.map((preset) => preset.color), '#FFFFFF', '#123456', '#FEDCBA', '#7F00FF', '#00A86B', '#C0FFEE'];
    for (const color of colors) expect(rgbToHex(hsvToRgb(rgbToHsv(hexToRgb(color))))).toBe(color);
  });
});

describe('recent paper colours', () => {
  let stored: Map<string, string>;
  const storage = {
    getItem: (key: string) => stored.get(key) ?? null,
    setItem: (key: string, value: string) => void stored.set(key, value),
  };

  beforeEach(() => {
    stored = new Map();
    vi.stubGlobal('localStorage', storage);
  });
  afterEach(() => vi.unstubAllGlobals());

  it('keeps the ten latest colours, newest first, without repeats', () => {
    for (let i = 0; i < 12; i++) rememberPaperColor(`#0000${i.toString(16).padStart(2, '0')}`);
    rememberPaperColor('#00000a');
    const list = recentPaperColors();
    expect(list).toHaveLength(10);
    expect(list[0]).toBe('#00000A');
    expect(list[1]).toBe('#00000B');
    expect(new Set(list).size).toBe(10);
    expect(list).not.toContain('#000001');
  });

  it.each([
    ['not JSON', '{oops', []],
    ['not a list', '{"a":1}', []],
    ['entries that are not colours', '["#1E2128", 7, "rosso", null, "#fbf7ec", "#1e2128"]', ['#1E2128', '#FBF7EC']],
  ])('reads stored content that is %s', (_, content, expected) => {
    stored.set('scriptor.recentPaperColors', content);
    expect(recentPaperColors()).toEqual(expected);
  });

  it('keeps working when the storage refuses to write', () => {
    vi.stubGlobal('localStorage', { ...storage, setItem: () => { throw new Error('QuotaExceededError'); } });
    expect(rememberPaperColor('#1E2128')).toEqual(['#1E2128']);
  });
});
