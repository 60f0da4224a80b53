// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { pageReferenceResolver, TARGET_PAGE_ATTRIBUTE } from './pageRefs';

/** Pages as the paginator lays them out, one at a time, each an HTML fragment. */
function layOut(pages: string[]): HTMLElement {
  const area = document.createElement('div');
  const resolve = pageReferenceResolver();
  pages.forEach((html, i) => {
    const page = document.createElement('div');
    page.dataset.pageNumber = String(i + 1);
    page.innerHTML = html;
    area.append(page);
    resolve(page);
  });
  return area;
}

const shown = (area: HTMLElement) =>
  [...area.querySelectorAll('[data-href]')].map((ref) => `${ref.getAttribute('data-href')}=${ref.getAttribute(TARGET_PAGE_ATTRIBUTE)}`);

describe('page references', () => {
  it.each([
    {
      name: 'contents before their chapters',
      pages: ['<span class="gx-toc-page" data-href="#c1"></span><span class="gx-toc-page" data-href="#c2"></span>', '<h1 id="c1">1</h1>', '<p>…</p>', '<h1 id="c2">2</h1>'],
      expected: ['#c1=2', '#c2=4'],
    },
    {
      name: 'a reference after its target, and one on the target’s own page',
      pages: ['<h2 id="s1">1.1</h2><span class="gx-xref-page" data-href="#s1"></span>', '<span class="gx-xref-page" data-href="#s1"></span>'],
      expected: ['#s1=1', '#s1=1'],
    },
    {
      name: 'a target split over two pages counts where it starts',
      pages: ['<span class="gx-xref-page" data-href="#f1"></span>', '<figure id="f1">a</figure>', '<figure id="f1">b</figure>'],
      expected: ['#f1=2'],
    },
    {
      name: 'a target nowhere in the thesis shows no number',
      pages: ['<span class="gx-xref-page" data-href="#gone"></span>', '<p id="other"></p>'],
      expected: ['#gone=null'],
    },
  ])('$name', ({ pages, expected }) => {
    expect(shown(layOut(pages))).toEqual(expected);
  });
});
