// The print stylesheet laid out by the real paginator in Chromium: running heads, chapter
// openings, footnotes, page numbers in the contents and cross-references, and cancelling.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { bundlePage } from './harness.mjs';

let env;
let page;

before(async () => {
  env = await bundlePage('tests/browser/print-entry.ts', 'ScriptorPrint');
  page = env.page;
});

after(async () => {
  await env?.close();
});

// Two long chapters, a footnote deep inside the second, a section heading the first chapter
// refers to; mirrored pages with the title on the left of right-hand pages and the chapter on the right.
const BUILD_THESIS = `
  const { createProject } = window.ScriptorPrint;
  const project = createProject({ title: 'La città', author: 'Ada Neri', includeToc: true });
  const para = (text) => ({ type: 'paragraph', content: [{ type: 'text', text }] });
  const filler = (n) => Array.from({ length: n }, (_, i) => para(('Parola ' + i + ' ').repeat(60)));
  const note = { type: 'paragraph', content: [{ type: 'text', text: 'Qui la nota.' }, { type: 'footnote', attrs: { id: 'n1', text: 'Testo della nota' } }] };
  project.chapters = [
    { id: 'c1', title: 'Primo', numbered: true, content: { type: 'doc', content: [
      para('Si veda '), { type: 'paragraph', content: [{ type: 'xref', attrs: { target: 'h1' } }] }, ...filler(14) ] } },
    { id: 'c2', title: 'Secondo', numbered: true, content: { type: 'doc', content: [
      ...filler(10), { type: 'heading', attrs: { level: 2, id: 'h1' }, content: [{ type: 'text', text: 'Sezione' }] }, note, ...filler(4) ] } },
  ];
  Object.assign(project.layout, { mirrored: true, hideOnChapterStart: true, headerLeft: '{titolo}', headerCenter: '', headerRight: '{capitolo}',
    footerLeft: '', footerCenter: '{pagina}', footerRight: 'di {pagine}' });
  window.thesis = project;
`;

async function paginated() {
  return page.evaluate(new Function(`return (async () => {
    ${BUILD_THESIS}
    const { printDocument, paginate, measuredPagesFromPreview } = window.ScriptorPrint;
    const host = document.getElementById('host');
    const { html, css } = printDocument(window.thesis, 'it');
    const total = await paginate(html, css, host).done;
    const box = (p, name) => p.querySelector('.pagedjs_margin-' + name + ' .pagedjs_margin-content');
    const after = (el) => el ? getComputedStyle(el, '::after').content : null;
    // The page number a reference shows, as its ::after reads.
    const targetPage = (el) => el ? getComputedStyle(el, '::after').content.match(/(\\d+)"$/)?.[1] ?? null : null;
    const pages = [...host.querySelectorAll('.pagedjs_page')].map((p, index) => ({
      number: index + 1,
      right: p.classList.contains('pagedjs_right_page'),
      chapterStart: !!p.querySelector('.gx-chapter-head'),
      chapterIds: [...new Set([...p.querySelectorAll('[data-chapter-id]')].map((e) => e.dataset.chapterId))],
      topLeft: after(box(p, 'top-left')),
      topRight: after(box(p, 'top-right')),
      foot: after(box(p, 'bottom-center')),
      // Mirrored: the outer foot box holds the count.
      count: after(box(p, p.classList.contains('pagedjs_right_page') ? 'bottom-right' : 'bottom-left')),
      note: p.querySelector('.pagedjs_footnote_area')?.textContent ?? '',
      hasCall: !!p.querySelector('.gx-fn-call'),
      section: !!p.querySelector('#' + CSS.escape(document.querySelector('.gx-xref')?.getAttribute('href')?.slice(1) ?? '-')),
    }));
    return {
      total, pages,
      toc: [...host.querySelectorAll('.gx-toc-page')].map((e) => targetPage(e)),
      xref: { content: after(host.querySelector('.gx-xref-page')), page: targetPage(host.querySelector('.gx-xref-page')) },
      measured: measuredPagesFromPreview(host, window.thesis),
    };
  })();`));
}

test('the preview lays out running heads, chapter openings, footnotes and page numbers', async () => {
  const { total, pages, toc, xref, measured } = await paginated();
  assert.equal(pages.length, total);
  assert.ok(total >= 6, `only ${total} pages`);
  const body = pages.filter((p) => p.chapterIds.length > 0 && !p.chapterStart);
  assert.ok(body.some((p) => p.right) && body.some((p) => !p.right), 'both sides present');
  for (const p of body) {
    const [title, chapter] = p.right ? [p.topLeft, p.topRight] : [p.topRight, p.topLeft];
    assert.equal(title, '"La città"');
    assert.match(chapter, /^"[12]\. (Primo|Secondo)"$/);
  }
  for (const p of pages.filter((p) => p.chapterStart)) {
    assert.ok([p.topLeft, p.topRight].every((c) => c === 'none' || c === '""' || c === null), `chapter opening has a head: ${p.topLeft} ${p.topRight}`);
  }
  // The footer stays on chapter openings, and shows each page's own number.
  for (const p of pages.filter((p) => p.chapterIds.length > 0)) {
    assert.equal(p.foot, `"${p.number}"`, `page ${p.number}`);
    assert.equal(p.count, `"di ${total}"`, `page ${p.number}`);
  }
  const front = pages.filter((p) => p.chapterIds.length === 0);
  assert.ok(front.length >= 2, 'title page and contents');
  for (const p of front) assert.ok([p.topLeft, p.topRight, p.foot].every((c) => c === 'none' || c === null || c === '""'));
  const notePage = pages.findIndex((p) => p.hasCall);
  assert.notEqual(notePage, -1);
  assert.match(pages[notePage].note, /Testo della nota/);
  assert.equal(pages.filter((p) => /Testo della nota/.test(p.note)).length, 1);
  const sectionPage = pages.findIndex((p) => p.section) + 1;
  assert.equal(xref.content, `", p. ${sectionPage}"`);
  assert.equal(xref.page, String(sectionPage));
  const chapterPage = (id) => pages.findIndex((p) => p.chapterIds.includes(id)) + 1;
  assert.deepEqual(toc, [String(chapterPage('c1')), String(sectionPage), String(chapterPage('c2'))].sort((a, b) => a - b));
  assert.deepEqual(Object.keys(measured).sort(), ['c1', 'c2']);
  assert.equal(measured.c1.pages, pages.filter((p) => p.chapterIds.includes('c1')).length);
});

test('a cancelled preview leaves no pages, no paginator styles and no late result', async () => {
  const outcome = await page.evaluate(new Function(`return (async () => {
    ${BUILD_THESIS}
    const { printDocument, paginate } = window.ScriptorPrint;
    const host = document.getElementById('host');
    host.replaceChildren();
    for (const style of document.querySelectorAll('style[data-pagedjs-inserted-styles]')) style.remove();
    const stylesBefore = document.querySelectorAll('style').length;
    const { html, css } = printDocument(window.thesis, 'it');
    const run = paginate(html, css, host);
    await new Promise((resolve) => { const wait = () => host.querySelector('.pagedjs_page') ? resolve() : requestAnimationFrame(wait); wait(); });
    run.cancel();
    const result = await run.done.then((n) => 'resolved ' + n, (e) => e.constructor.name);
    await new Promise((resolve) => setTimeout(resolve, 300));
    return { result, pages: host.querySelectorAll('.pagedjs_page').length, styles: document.querySelectorAll('style').length - stylesBefore };
  })();`));
  assert.deepEqual(outcome, { result: 'PaginationCancelled', pages: 0, styles: 0 });
});
