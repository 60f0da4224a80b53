// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Editor, generateJSON, type JSONContent } from '@tiptap/core';
import { NodeSelection, TextSelection } from '@tiptap/pm/state';
import { Slice } from '@tiptap/pm/model';
import { schemaExtensions } from './schema';
import { INLINE_NODE_TYPES } from '../document/normalizeProject';
import { cleanPastedHtml } from './pasteHtml';
import { handleEditorPaste } from './editorInput';
import { setImageFileImporter } from './extensionPoints';

// jsdom has no clipboard events; the paste road only needs the event object to exist.
globalThis.ClipboardEvent ??= class extends Event {} as unknown as typeof ClipboardEvent;

const editors: Editor[] = [];
afterEach(() => editors.splice(0).forEach((e) => e.destroy()));

function makeEditor(content: JSONContent, reserved: string[] = []): Editor {
  const editor = new Editor({
    extensions: schemaExtensions,
    content,
    editorProps: { transformPastedHTML: cleanPastedHtml },
  });
  editor.storage.uniqueIds.isIdTaken = (id) => reserved.includes(id);
  editors.push(editor);
  return editor;
}

const para = (id: string, text: string): JSONContent => ({ type: 'paragraph', attrs: { id }, ...(text ? { content: [{ type: 'text', text }] } : {}) });
const doc = (...content: JSONContent[]): JSONContent => ({ type: 'doc', content });
const blocks = (editor: Editor) => (editor.getJSON().content ?? []) as JSONContent[];

/** Every node of a type anywhere in the document, in order. */
function nodesOf(editor: Editor, type: string): Record<string, unknown>[] {
  const found: Record<string, unknown>[] = [];
  editor.state.doc.descendants((node) => {
    if (node.type.name === type) found.push(node.attrs);
  });
  return found;
}

describe('the shape the model relies on', () => {
  it('knows every inline node of the schema, so a damaged file is wrapped where the editor needs it', () => {
    const { schema } = makeEditor(doc());
    const inline = Object.values(schema.nodes).filter((type) => type.isInline).map((type) => type.name);
    expect(new Set(inline)).toEqual(INLINE_NODE_TYPES);
  });
});

describe('block ids', () => {
  it('gives the second half of a split paragraph a new id and undoes the split in one step', () => {
    const editor = makeEditor(doc(para('aaaaaaaaaa', 'prima seconda')));
    editor.commands.setTextSelection(7);
    editor.commands.keyboardShortcut('Enter');
    const [first, second] = blocks(editor);
    expect(first.attrs?.id).toBe('aaaaaaaaaa');
    expect(second.attrs?.id).toMatch(/^[A-Za-z0-9_-]{10}$/);
    expect(second.attrs?.id).not.toBe('aaaaaaaaaa');

    editor.commands.undo();
    expect(blocks(editor)).toEqual([para('aaaaaaaaaa', 'prima seconda')].map((p) => ({ ...p, attrs: expect.objectContaining(p.attrs) })));
    expect(editor.can().undo()).toBe(false);
  });

  it.each([
    ['into the chapter it came from', 'cccccccccc', [], true],
    ['into another chapter while its chapter still holds the id', 'bbbbbbbbbb', ['cccccccccc'], true],
    ['into another chapter when no chapter holds the id', 'bbbbbbbbbb', [], false],
  ])('pasting a copied heading %s', (_name, existing, reserved, renamed) => {
    const editor = makeEditor(doc(para(existing, 'testo'), para('dddddddddd', '')), reserved);
    editor.commands.setTextSelection(editor.state.doc.content.size - 1);
    editor.view.pasteHTML('<h2 data-id="cccccccccc">copia</h2>');
    const pasted = blocks(editor).find((b) => b.type === 'heading');
    expect(pasted?.attrs?.id === 'cccccccccc').toBe(!renamed);
    const ids = blocks(editor).map((b) => b.attrs?.id);
    expect(new Set(ids).size).toBe(ids.length);
  });

  it('gives footnotes and cites inside list items their own ids', () => {
    const editor = makeEditor(doc(para('aaaaaaaaaa', 'x')));
    editor.commands.setContent(
      '<ul><li><p>voce<sup data-footnote data-text="n"></sup><span data-cite data-source="s1"></span></p></li></ul>',
    );
    const ids = [...nodesOf(editor, 'footnote'), ...nodesOf(editor, 'cite'), ...nodesOf(editor, 'bulletList'), ...nodesOf(editor, 'paragraph')].map((a) => a.id);
    expect(ids.every((id) => typeof id === 'string' && id.length === 10)).toBe(true);
    expect(new Set(ids).size).toBe(ids.length);
  });
});

describe('own nodes in HTML', () => {
  const parse = (html: string) => generateJSON(html, schemaExtensions);

  it('parses footnotes, images and foreign figures', () => {
    const footnote = parse('<p>a<sup data-footnote data-text="x">1</sup></p>').content[0].content[1];
    expect(footnote).toMatchObject({ type: 'footnote', attrs: { text: 'x' } });
    expect(parse('<p><sup data-footnote>testo</sup></p>').content[0].content[0].attrs.text).toBe('testo');

    const image = parse('<p><img src="https://example.org/m.png" alt="Mappa"></p>').content.find((n: JSONContent) => n.type === 'figure');
    expect(image.attrs).toMatchObject({ caption: 'Mappa', width: 80, imageId: null, src: 'https://example.org/m.png' });
    const sized = parse('<p><img src=" https://example.org/m.png" alt="Mappa" width="600"><img src="https://example.org/n.png" width="50%"></p>').content;
    expect(sized.filter((n: JSONContent) => n.type === 'figure').map((n: JSONContent) => [n.attrs?.src, n.attrs?.width])).toEqual([
      ['https://example.org/m.png', 80],
      ['https://example.org/n.png', 80],
    ]);
    const foreign = parse('<figure><img src="data:image/png;base64,AA=="><figcaption> Schema </figcaption></figure>').content[0];
    expect(foreign.attrs).toMatchObject({ caption: 'Schema', width: 80, src: 'data:image/png;base64,AA==' });
  });

  it.each([
    ['an address on the web', 'https://example.org/m.png', false],
    ['an inline picture', 'data:image/png;base64,AA==', true],
  ])('renders a figure with %s so that only inline pictures reach an img, and reads it back', (_, src, inImg) => {
    const editor = makeEditor(doc({ type: 'figure', attrs: { id: 'figfigfig1', src, caption: 'Mappa' } }));
    const html = editor.getHTML();
    expect(new DOMParser().parseFromString(html, 'text/html').querySelector('img')?.getAttribute('src')).toBe(inImg ? src : '');
    expect(parse(html).content[0].attrs).toMatchObject({ src, caption: 'Mappa' });
  });

  it('keeps a figure, a footnote, a cite, an anchor, an xref and a PDF page through render and parse', () => {
    const editor = makeEditor(
      doc(
        { type: 'figure', attrs: { id: 'figfigfig1', imageId: 'img1', caption: 'Il porto', width: 55 } },
        {
          type: 'paragraph',
          attrs: { id: 'parparpar1' },
          content: [
            { type: 'text', text: 'vedi ' },
            { type: 'xref', attrs: { target: 'figfigfig1' } },
            { type: 'footnote', attrs: { id: 'footfoot01', text: 'Una nota' } },
            { type: 'cite', attrs: { id: 'citecite01', sourceId: 'src1', locator: 'p. 4' } },
            { type: 'anchor', attrs: { id: 'anchanch01', label: 'Qui' } },
          ],
        },
        { type: 'pdfPage', attrs: { id: 'pdfpdfpdf1', attachmentId: 'att1', page: 3 } },
      ),
    );
    const html = editor.getHTML();
    expect(html).toContain('href="#figfigfig1"');
    expect(html).toContain('>rimando</a>');
    const back = generateJSON(html, schemaExtensions);
    expect(back.content[0].attrs).toMatchObject({ id: 'figfigfig1', imageId: 'img1', caption: 'Il porto', width: 55 });
    expect(back.content[1].content.slice(1).map((n: JSONContent) => [n.type, n.attrs])).toEqual([
      ['xref', { target: 'figfigfig1' }],
      ['footnote', { id: 'footfoot01', text: 'Una nota' }],
      ['cite', { id: 'citecite01', sourceId: 'src1', locator: 'p. 4' }],
      ['anchor', { id: 'anchanch01', label: 'Qui' }],
    ]);
    expect(back.content[2].attrs).toMatchObject({ id: 'pdfpdfpdf1', attachmentId: 'att1', page: 3 });
  });

  it('refuses unsafe addresses in links and images', () => {
    const json = parse(
      '<p><a href="javascript:alert(1)">a</a> <a href=" JaVa\tScript:alert(1)">b</a> <a href="file:///etc/passwd">c</a> ' +
        '<a href="https://ok.example">d</a> <a href="mailto:x@y.z">e</a></p>' +
        '<p><img src="javascript:alert(1)" alt="x"><img src="file:///tmp/a.png"></p>' +
        '<figure data-figure data-width="50"><img src="file:///tmp/b.png"><figcaption>F</figcaption></figure>',
    );
    const links = json.content[0].content.flatMap((n: JSONContent) => (n.marks ?? []).map((m) => [n.text, m.attrs?.href]));
    expect(links).toEqual([['d', 'https://ok.example'], ['e', 'mailto:x@y.z']]);
    expect(json.content.filter((n: JSONContent) => n.type === 'figure').map((n: JSONContent) => n.attrs?.src)).toEqual([null]);

    const editor = makeEditor(doc({ type: 'paragraph', content: [{ type: 'text', text: 'x', marks: [{ type: 'link', attrs: { href: 'javascript:alert(1)' } }] }] }));
    expect(editor.getHTML()).not.toContain('javascript:');
  });
});

describe('pasting from word processors', () => {
  it('maps h1 to level 2, h5 to level 3 and drops comments and office markers', () => {
    const editor = makeEditor(doc(para('aaaaaaaaaa', '')));
    editor.view.pasteHTML('<!-- [if gte mso 9]>x<![endif] --><h1>Titolo</h1><h5>Sotto</h5><p class="MsoNormal">Testo<o:p></o:p></p>');
    const json = blocks(editor).filter((b) => b.content);
    expect(json.map((b) => [b.type, b.attrs?.level ?? null, b.content?.map((t) => t.text).join('')])).toEqual([
      ['heading', 2, 'Titolo'],
      ['heading', 3, 'Sotto'],
      ['paragraph', null, 'Testo'],
    ]);
  });

  const rowTexts = (editor: Editor) => blocks(editor).filter((b) => b.content).map((b) => b.content?.map((t) => t.text).join(''));

  it.each([
    ['a web page', '<table><thead><tr><th>City</th><th>Measure</th></tr></thead><tbody><tr><td>Ghent</td><td>Modal shift</td></tr></tbody></table>'],
    ['a word processor, with paragraphs in its cells', '<table class="MsoTableGrid"><tr><td><p class="MsoNormal">City<o:p></o:p></p></td><td><p>Measure</p></td></tr>' +
      '<tr><td><p>Ghent</p></td><td><p>Modal</p><p>shift</p></td></tr></table>'],
  ])('turns each row of a table pasted from %s into a paragraph with its cells apart', (_source, html) => {
    const editor = makeEditor(doc(para('aaaaaaaaaa', '')));
    editor.view.pasteHTML(html);
    expect(rowTexts(editor)).toEqual(['City\tMeasure', 'Ghent\tModal shift']);
  });

  it('keeps the words around a pasted table and the marks inside its cells', () => {
    const editor = makeEditor(doc(para('aaaaaaaaaa', '')));
    editor.view.pasteHTML('<p>Prima</p><table><tr><td><b>Uno</b></td><td>due</td></tr></table><p>Dopo</p>');
    expect(rowTexts(editor)).toEqual(['Prima', 'Uno\tdue', 'Dopo']);
    expect(blocks(editor)[1].content?.[0]).toMatchObject({ text: 'Uno', marks: [{ type: 'bold' }] });
  });
});

describe('attached PDF pages', () => {
  it('refuse typing and deleting while selected but let navigation and copy through', () => {
    const editor = makeEditor(doc(para('aaaaaaaaaa', 'prima'), { type: 'pdfPage', attrs: { id: 'pdfpdfpdf1', attachmentId: 'a', page: 1 } }));
    const view = editor.view;
    const pagePos = editor.state.doc.child(0).nodeSize;
    view.dispatch(view.state.tr.setSelection(NodeSelection.create(view.state.doc, pagePos)));
    const before = editor.state.doc;
    const key = (init: KeyboardEventInit) => view.someProp('handleKeyDown', (f) => f(view, new KeyboardEvent('keydown', init))) ?? false;
    expect(key({ key: 'Backspace' })).toBe(true);
    expect(key({ key: 'x' })).toBe(true);
    expect(view.someProp('handleTextInput', (f) => f(view, pagePos, pagePos + 1, 'x', () => view.state.tr))).toBe(true);
    expect(key({ key: 'c', ctrlKey: true })).toBe(false);
    expect(key({ key: 'ArrowUp' })).toBe(false);
    expect(editor.state.doc.eq(before)).toBe(true);

    view.dispatch(view.state.tr.setSelection(TextSelection.create(view.state.doc, 2)));
    expect(key({ key: 'x' })).toBe(false);
  });

  it('refuse a pasted screenshot over a selected page', () => {
    const importer = vi.fn(async () => [{ id: 'img1', name: 'schermata' }]);
    setImageFileImporter(importer);
    try {
      const editor = new Editor({
        extensions: schemaExtensions,
        content: doc(para('aaaaaaaaaa', 'prima'), { type: 'pdfPage', attrs: { id: 'pdfpdfpdf1', attachmentId: 'a', page: 1 } }),
        editorProps: { handlePaste: (_view, event) => handleEditorPaste(editor, event) },
      });
      editors.push(editor);
      const view = editor.view;
      view.dispatch(view.state.tr.setSelection(NodeSelection.create(view.state.doc, view.state.doc.child(0).nodeSize)));
      const before = editor.state.doc;
      const event = Object.assign(new ClipboardEvent('paste'), {
        clipboardData: { files: [new File(['x'], 'schermata.png', { type: 'image/png' })] },
      });
      expect(view.someProp('handlePaste', (f) => f(view, event, Slice.empty))).toBe(true);
      expect(importer).not.toHaveBeenCalled();
      expect(editor.state.doc.eq(before)).toBe(true);
    } finally {
      setImageFileImporter(null);
    }
  });
});
