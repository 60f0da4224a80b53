// Importing documents from the start screen in a plain browser: a Word file becomes a thesis
// with its chapters, footnotes and images; an HTML page is read without running or loading
// anything from it; captions of pictures arrive with the pictures.
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';
import { AUTOSAVE_WAIT_MS, newPage, setUpForTests, webDir } from './harness.mjs';

const fixtures = path.join(webDir, 'editor', 'import', 'fixtures');

const env = setUpForTests();

async function importFromStartScreen(page, file) {
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: /Importa da Word, PDF o Markdown/ }).click();
  await (await chooser).setFiles(path.join(fixtures, file));
}

async function autosavedProject(page) {
  await page.waitForTimeout(AUTOSAVE_WAIT_MS);
  const text = await page.evaluate(() => localStorage.getItem('scriptor.autosave'));
  return JSON.parse(text);
}

function nodesOf(node, type, found = []) {
  if (node.type === type) found.push(node);
  for (const child of node.content ?? []) nodesOf(child, type, found);
  return found;
}

test('a Word file becomes a new thesis with its chapters, notes and images', async () => {
  const { context, page, errors } = await newPage(env.browser, env.url);
  try {
    await importFromStartScreen(page, 'tesi.docx');
    await page.getByText('Tesi creata da tesi.docx: 6 capitoli').waitFor();
    // The first chapter is on screen with its note call.
    await page.getByText('Questo lavoro nasce da una ricerca sul campo').waitFor();
    assert.equal(await page.locator('.thesis-body sup').count(), 1);

    const project = await autosavedProject(page);
    assert.equal(project.meta.title, 'Il paesaggio agrario del Veneto orientale');
    assert.deepEqual(
      project.chapters.map((c) => [c.title, c.numbered]),
      [
        ['Premessa', false],
        ['Introduzione', false],
        ["Stato dell'arte", true],
        ['Metodo', true],
        ['Conclusioni', false],
        ['Appendice A. Traccia delle interviste', false],
      ],
    );
    const notes = project.chapters.flatMap((c) => nodesOf(c.content, 'footnote'));
    assert.equal(notes.length, 4);
    assert.equal(notes[0].attrs.text, 'Le ricerche sono state svolte tra il 2023 e il 2024.');

    // The pictures went into the image manager, with their size, and the figures point at them.
    assert.deepEqual(project.images.map((i) => [i.name, i.width, i.height]).sort(), [
      ['Filari lungo il canale', 160, 90],
      ['Mappa dei poderi', 160, 90],
    ]);
    const figures = project.chapters.flatMap((c) => nodesOf(c.content, 'figure'));
    assert.deepEqual(
      figures.map((f) => f.attrs.src),
      [null, null],
    );
    assert.ok(figures.every((f) => project.images.some((i) => i.id === f.attrs.imageId)));

    // And the chapter shows the picture from the image manager.
    await page.locator('.chapter-name', { hasText: 'Introduzione' }).click();
    const picture = page.locator('.thesis-body .figure-image img');
    await picture.waitFor();
    assert.equal(await picture.getAttribute('alt'), 'Mappa dei poderi');
    assert.ok(await picture.evaluate((img) => img.complete && img.naturalWidth === 160));
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('an HTML page is imported inert: no script runs, only its picture is asked for, once', async () => {
  const { context, page, errors } = await newPage(env.browser, env.url);
  const outside = [];
  page.on('request', (request) => {
    if (!request.url().startsWith(env.url)) outside.push(request.url());
  });
  // The page's one picture, as its server would answer.
  const pixel = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==', 'base64');
  await page.route('https://example.org/traccia.png', (route) =>
    route.fulfill({ status: 200, contentType: 'image/png', headers: { 'Access-Control-Allow-Origin': '*' }, body: pixel }),
  );
  try {
    await importFromStartScreen(page, 'pagina.html');
    await page.getByText('Tesi creata da pagina.html: 3 capitoli').waitFor();
    await page.getByText('Note raccolte durante i sopralluoghi.').waitFor();
    assert.equal(await page.evaluate(() => window.__imported), undefined);
    // The import downloads it once for the image manager; drawing it asks for nothing more.
    assert.deepEqual(outside, ['https://example.org/traccia.png']);
    const project = await autosavedProject(page);
    assert.equal(project.meta.title, 'Diario di campo');
    assert.deepEqual(
      project.images.map((image) => [image.name, image.sourceUrl, image.license, image.width]),
      [['Pixel remoto', 'https://example.org/traccia.png', 'unknown', 1]],
    );
    const hrefs = JSON.stringify(project.chapters).match(/"href":"[^"]*"/g);
    assert.deepEqual(hrefs, ['"href":"mailto:relatore@example.org"', '"href":"https://example.org/mappa"']);
    // Chromium reports the page's policy against the handler attribute as the inert document
    // is parsed; the report says it was blocked, and nothing else may go wrong.
    assert.deepEqual(
      errors.filter((e) => !/^Executing inline event handler violates .* The action has been blocked\.$/s.test(e)),
      [],
    );
  } finally {
    await context.close();
  }
});

// The whole road of a picture's caption: read from the file, kept while the picture is
// downloaded into the image manager, shown under the figure, and saved.
const CAPTION_CASES = [
  { file: 'figura.html', text: '<h1>Uno</h1><figure><img src="https://example.org/a.png"><figcaption>Il podere nel 1910</figcaption></figure>', caption: 'Il podere nel 1910' },
  { file: 'figura.md', text: '# Uno\n\n![Il canale in piena](https://example.org/b.png)\n', caption: 'Il canale in piena' },
];

for (const into of ['a new thesis', 'the open thesis']) {
  test(`imported captions reach ${into} with their adopted pictures`, async () => {
    const { context, page, errors } = await newPage(env.browser, env.url);
    const pixel = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==', 'base64');
    await page.route('https://example.org/*.png', (route) =>
      route.fulfill({ status: 200, contentType: 'image/png', headers: { 'Access-Control-Allow-Origin': '*' }, body: pixel }),
    );
    try {
      if (into === 'the open thesis') await page.getByRole('button', { name: 'Inizia a scrivere' }).click();
      for (const { file, text, caption } of CAPTION_CASES) {
        const chooser = page.waitForEvent('filechooser');
        const button = into === 'the open thesis' ? /Importa Word, PDF, Markdown/ : /Importa da Word, PDF o Markdown/;
        await page.getByRole('button', { name: button }).click();
        await (await chooser).setFiles({ name: file, mimeType: 'text/plain', buffer: Buffer.from(text) });
        // The open thesis already shows the figure of the file before: wait for this one's.
        const shown = await page
          .waitForFunction((text) => [...document.querySelectorAll('.thesis-body .figure-caption-input')].some((input) => input.value === text), caption, { timeout: 10_000 })
          .then(() => true, () => false);
        assert.ok(shown, `${file}: the figure shows its caption "${caption}"`);
        if (into === 'a new thesis') {
          const project = await autosavedProject(page);
          const figure = project.chapters.flatMap((c) => nodesOf(c.content, 'figure'))[0];
          assert.equal(figure.attrs.caption, caption, file);
          assert.ok(project.images.some((image) => image.id === figure.attrs.imageId), `${file}: the picture was adopted`);
          await page.evaluate(() => localStorage.clear());
          await page.reload();
        }
      }
      if (into === 'the open thesis') {
        const project = await autosavedProject(page);
        const figures = project.chapters.flatMap((c) => nodesOf(c.content, 'figure'));
        assert.deepEqual(figures.map((f) => f.attrs.caption), CAPTION_CASES.map((c) => c.caption));
        assert.ok(figures.every((f) => project.images.some((image) => image.id === f.attrs.imageId)));
      }
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
}

test('pages 3 and 4 of a PDF are attached to the open thesis as locked pages', async () => {
  const { context, page, errors } = await newPage(env.browser, env.url);
  try {
    await page.getByRole('button', { name: 'Inizia a scrivere' }).click();
    const chooser = page.waitForEvent('filechooser');
    await page.getByRole('button', { name: 'Importa Word, PDF, Markdown…' }).click();
    await (await chooser).setFiles(path.join(fixtures, 'tesi.pdf'));

    const dialog = page.getByRole('dialog', { name: 'Importa un PDF' });
    await dialog.getByText('10 pagine').waitFor();
    await dialog.getByRole('img', { name: 'tesi.pdf' }).waitFor();
    await dialog.getByLabel('Solo alcune').check();
    await dialog.getByLabel('Dalla pagina', { exact: true }).fill('3');
    await dialog.getByLabel('Alla pagina', { exact: true }).fill('4');
    await dialog.getByLabel('In un nuovo capitolo «tesi»').check();
    await dialog.getByRole('button', { name: 'Importa' }).click();
    await page.getByText('2 pagine di «tesi.pdf» allegate, non modificabili').waitFor();

    const project = await autosavedProject(page);
    const [attachment] = project.attachments;
    assert.equal(attachment.pages, 10);
    assert.deepEqual(
      attachment.pageImages.map((image, i) => (image ? i + 1 : null)).filter(Boolean),
      [3, 4],
    );
    assert.match(attachment.pageImages[2].src, /^data:image\/jpeg;base64,/);
    const chapter = project.chapters.find((c) => c.title === 'tesi');
    assert.deepEqual(
      nodesOf(chapter.content, 'pdfPage').map((n) => n.attrs.page),
      [3, 4],
    );
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
