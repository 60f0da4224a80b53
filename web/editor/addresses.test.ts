import { describe, expect, it } from 'vitest';
import { completeLinkAddress } from './dialogs/LinkDialog';
import { isYoutubeAddress } from '../document/videoEmbed';
import { completeResourceAddress, resourceTitleFor } from './panels/ResourcesPanel';
import { menuQuote, tidySeparators, webSearchUrl, type MenuEntry } from './EditorContextMenu';
import { textToParagraphs } from './pasteHtml';

describe('addresses typed by the user', () => {
  it.each([
    ['unipd.it/biblioteca', 'https://unipd.it/biblioteca'],
    ['mailto:relatore@uni.it', 'mailto:relatore@uni.it'],
    ['HTTP://example.org', 'HTTP://example.org'],
    ['  https://a.b  ', 'https://a.b'],
    ['javascript:alert(1)', 'https://javascript:alert(1)'],
  ])('link %s becomes %s', (typed, stored) => {
    expect(completeLinkAddress(typed)).toBe(stored);
  });

  it.each([
    ['www.treccani.it/enciclopedia/mobilita', 'https://www.treccani.it/enciclopedia/mobilita', 'treccani.it'],
    ['arxiv.org/abs/1234', 'https://arxiv.org/abs/1234', 'arxiv.org'],
    ['FTP://files.example.org/a', 'FTP://files.example.org/a', 'files.example.org'],
  ])('resource %s is stored as %s titled %s', (typed, url, title) => {
    expect(completeResourceAddress(typed)).toBe(url);
    expect(resourceTitleFor(url)).toBe(title);
  });

  it('tells YouTube addresses apart', () => {
    expect(['https://www.youtube.com/watch?v=x', 'https://youtu.be/x', 'https://m.YouTube.com/x'].map(isYoutubeAddress)).toEqual([true, true, true]);
    expect(isYoutubeAddress('https://vimeo.com/1')).toBe(false);
  });
});

describe('the editor context menu', () => {
  const item = (label: string): MenuEntry => ({ label, run: () => {} });

  it('shows separators only between items', () => {
    const entries = tidySeparators(['separator', item('a'), 'separator', 'separator', item('b'), 'separator']);
    expect(entries.map((e) => (e === 'separator' ? '|' : e.label))).toEqual(['a', '|', 'b']);
  });

  it('quotes long selections shortly and encodes the web search', () => {
    expect(menuQuote('abcdefghijklmnopqrstuvwx')).toBe('abcdefghijklmnopqrstuvwx');
    expect(menuQuote('abcdefghijklmnopqrstuvwxy')).toBe('abcdefghijklmnopqrstuv…');
    expect(webSearchUrl('a&b=c #d')).toBe('https://www.google.com/search?q=a%26b%3Dc%20%23d');
  });
});

it('turns a note into one paragraph per non-blank line', () => {
  expect(textToParagraphs(' uno \n\n  \ndue').map((p) => p.content[0].text)).toEqual(['uno', 'due']);
});
