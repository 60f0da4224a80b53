import { describe, expect, it } from 'vitest';
import { isSafeImageSrc, isSafeLinkUrl, isSafeWebUrl } from './safeUrl';

describe('address schemes', () => {
  it.each([
    ['https://example.org/a', true, true, true],
    ['HTTP://EXAMPLE.ORG', true, true, true],
    ['mailto:a@b.c', true, false, false],
    ['tel:+39061234', true, false, false],
    ['javascript:alert(1)', false, false, false],
    ['  java\nscript:alert(1)', false, false, false],
    ['file:///etc/passwd', false, false, false],
    ['data:text/html,<script>', false, false, false],
    ['data:image/png;base64,AAAA', false, false, true],
    ['vbscript:x', false, false, false],
    ['/relative/path', false, false, false],
    ['', false, false, false],
  ])('%s', (url, link, web, image) => {
    expect([isSafeLinkUrl(url), isSafeWebUrl(url), isSafeImageSrc(url)]).toEqual([link, web, image]);
  });
});
