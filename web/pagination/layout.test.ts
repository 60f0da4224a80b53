// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { PageRecord } from './layout';
import { bookmark, exact, filler, layOut, lineYs, lines, p, page, pageBreak, run } from './testing/smallDocument';

describe('footnotes', () => {
  const notes = (content: string) => `<w:footnote w:type="separator" w:id="-1">${p(run('—'))}</w:footnote>
    <w:footnote w:type="continuationSeparator" w:id="0">${p(run('——'))}</w:footnote><w:footnote w:id="1">${content}</w:footnote>`;
  const reference = '<w:r><w:footnoteReference w:id="1"/></w:r>';

  it('splits a note longer than the room below its reference and goes on under the continuation separator', () => {
    const result = layOut({
      body: filler(6) + p(run('rimando') + reference) + filler(6) + page(),
      footnotes: notes(p(lines(2, 'prima') + '<w:r><w:br/></w:r>' + bookmark('inNote') + lines(2, 'dopo'), exact + '<w:widowControl/>')),
    });
    const [first, second] = result.pages;
    // Seven lines of text, the separator and two lines of the note fill the first page.
    expect(lineYs(first)).toHaveLength(7);
    expect(first.footnotes).toEqual([{ noteNumber: '1', content: 'prima 0 prima 1' }]);
    expect(second.footnotes).toEqual([{ noteNumber: '1', content: 'dopo 0 dopo 1' }]);
    expect(result.places.get('inNote')?.page).toBe(2);
    // On the second page the continuation separator and the two lines left leave room for seven lines of text.
    expect(lineYs(second)).toHaveLength(6);
    expect(result.pageCount).toBe(2);
  });

  it('moves a reference with its line when not even the first lines of its note fit', () => {
    const result = layOut({
      body: filler(8) + p(bookmark('ref') + run('rimando') + reference) + page(),
      footnotes: notes(p(lines(3, 'nota'), exact + '<w:widowControl/>')),
    });
    expect(result.places.get('ref')?.page).toBe(2);
    expect(result.places.get('footnote 1')?.page).toBe(2);
  });

  // Five lines of text and the reference's line leave 80 points: the separator and two notes of a line take 60 of them.
  it.each<[string, string, string, number, number]>([
    ['the larger of the space after a note and before the next, 15 points', 'w:before="300" w:after="300"', '', 2, 1],
    ['the space after a note, 25 points', 'w:before="0" w:after="500"', '', 2, 2],
    ['the space before the next note, 25 points', 'w:before="500" w:after="0"', '', 2, 2],
    ['both spaces added where the document adds them, 30 points', 'w:before="300" w:after="300"', '<w:compat><w:doNotUseHTMLParagraphAutoSpacing/></w:compat>', 2, 2],
    ['no space after the last note, the only one', 'w:before="0" w:after="500"', '', 1, 1],
  ])('spaces notes like paragraphs: %s', (_, spacing, settings, count, expectedPage) => {
    const noteSpacing = `<w:spacing w:line="400" w:lineRule="exact" ${spacing}/>`;
    const references = Array.from({ length: count }, (_, i) => `<w:r><w:footnoteReference w:id="${i + 1}"/></w:r>`).join('');
    const footnotes = `<w:footnote w:type="separator" w:id="-1">${p(run('—'))}</w:footnote>`
      + Array.from({ length: count }, (_, i) => `<w:footnote w:id="${i + 1}">${p(run(`nota ${i + 1}`), noteSpacing)}</w:footnote>`).join('');
    const result = layOut({ body: filler(5) + p(bookmark('ref') + run('rimando') + references) + filler(2) + page(), footnotes, settings });
    expect(result.places.get('ref')?.page).toBe(expectedPage);
  });
});

describe('paragraph spacing', () => {
  // Two paragraphs of one exact 20-point line each at the top of a page: where the second one's line lands.
  const spaced = (spacing: string, extra = '') => `<w:pPr>${extra}<w:spacing w:line="400" w:lineRule="exact" ${spacing}/></w:pPr>`;
  const para = (pPr: string, text: string) => `<w:p>${pPr}${run(text)}</w:p>`;
  const item = (numId: number) => `<w:numPr><w:ilvl w:val="0"/><w:numId w:val="${numId}"/></w:numPr>`;
  const bullets = '<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:numFmt w:val="bullet"/><w:lvlText w:val="•"/></w:lvl></w:abstractNum>'
    + '<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num><w:num w:numId="2"><w:abstractNumId w:val="0"/></w:num>';
  const auto = 'w:beforeAutospacing="1" w:afterAutospacing="1"';
  const styles = '<w:style w:type="paragraph" w:styleId="Corpo"/><w:style w:type="paragraph" w:styleId="Altro"/>';
  const styled = (style: string, spacing: string, contextual = false) =>
    spaced(spacing, `<w:pStyle w:val="${style}"/>`).replace('</w:pPr>', `${contextual ? '<w:contextualSpacing/>' : ''}</w:pPr>`);
  const addsSpacing = '<w:compat><w:doNotUseHTMLParagraphAutoSpacing/></w:compat>';
  const suppressesTop = (mode = '') => `<w:compat><w:suppressTopSpacing/>${mode}</w:compat>`;
  const currentWord = '<w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" w:val="15"/>';

  it.each<[string, string, string, string | undefined, number]>([
    ['automatic spacing between two paragraphs of one list is none', spaced(auto, item(1)), spaced(auto, item(1)), undefined, 92],
    ['automatic spacing between two lists is 14 points', spaced(auto, item(1)), spaced(auto, item(2)), undefined, 106],
    ['contextual spacing drops the space between paragraphs of one style', styled('Corpo', 'w:after="240"', true), styled('Corpo', 'w:before="240"', true), undefined, 92],
    ['contextual spacing keeps the space between paragraphs of two styles', styled('Corpo', 'w:after="240"', true), styled('Altro', 'w:before="100"', true), undefined, 104],
    ['the space after dropped above takes as much off the space before below', styled('Corpo', 'w:after="200"', true), styled('Corpo', 'w:before="300"'), undefined, 97],
    ['a document that adds spacing keeps the whole space before below', styled('Corpo', 'w:after="200"', true), styled('Corpo', 'w:before="300"'), addsSpacing, 107],
  ])('%s', (_, first, second, compat, y) => {
    const result = layOut({ body: para(first, 'primo') + para(second, 'secondo') + page(), numbering: bullets, styles, settings: compat });
    expect(lineYs(result.pages[0])[1]).toBeCloseTo(y, 6);
  });

  it.each<[string, string, string, number]>([
    ['an exact line loses 0.8 of its height less 9.6 points', 'exact', suppressesTop(), 72 + 20 - 6.4],
    ['an at-least line loses its height less 9.6 points', 'atLeast', suppressesTop(), 72 + 9.6],
    ['current Word keeps the whole line', 'exact', suppressesTop(currentWord), 92],
  ])('with the space above the first line of a page suppressed, %s', (_, rule, compat, y) => {
    const line = `<w:pPr><w:spacing w:line="400" w:lineRule="${rule}" w:before="0" w:after="0"/></w:pPr>`;
    const result = layOut({ body: para(line, 'primo') + para(line, 'secondo') + page(), settings: compat });
    expect(lineYs(result.pages[0])[1]).toBeCloseTo(y, 6);
  });
});

describe('a table in a note', () => {
  const row = (text: string) => `<w:tr><w:trPr><w:trHeight w:val="400" w:hRule="exact"/></w:trPr><w:tc><w:tcPr><w:tcW w:w="4000" w:type="dxa"/></w:tcPr>${p(run(text))}</w:tc></w:tr>`;
  const table = `<w:tbl><w:tblPr><w:tblW w:w="4000" w:type="dxa"/></w:tblPr><w:tblGrid><w:gridCol w:w="4000"/></w:tblGrid>${row('cella uno')}${row('cella due')}</w:tbl>`;

  it('takes its rows in the note area, under the separator, and the text gives them room', () => {
    const result = layOut({
      body: p(run('rimando') + '<w:r><w:footnoteReference w:id="1"/></w:r>') + filler(9) + page(),
      footnotes: `<w:footnote w:type="separator" w:id="-1">${p(run('—'))}</w:footnote><w:footnote w:id="1">${table}</w:footnote>`,
    });
    const [first] = result.pages;
    expect(first.footnotes).toEqual([{ noteNumber: '1', content: 'cella uno cella due' }]);
    // The separator and two rows of 20 points take three of the page's ten lines.
    expect(lineYs(first)).toHaveLength(7);
  });

  it('splits a row that may split line by line, and goes on with it under the continuation separator', () => {
    const tall = `<w:tr><w:tc><w:tcPr><w:tcW w:w="4000" w:type="dxa"/></w:tcPr>${p(lines(4))}</w:tc></w:tr>`;
    const result = layOut({
      body: filler(6) + p(bookmark('ref') + run('rimando') + '<w:r><w:footnoteReference w:id="1"/></w:r>') + filler(6) + page(),
      footnotes: `<w:footnote w:type="separator" w:id="-1">${p(run('—'))}</w:footnote><w:footnote w:type="continuationSeparator" w:id="0">${p(run('——'))}</w:footnote>`
        + `<w:footnote w:id="1">${table.replace(/<w:tr>.*<\/w:tr>/, tall)}</w:footnote>`,
    });
    const [first, second] = result.pages;
    // Seven lines of text and the separator leave room for two of the row's four lines.
    expect(result.places.get('ref')?.page).toBe(1);
    expect(first.footnotes).toEqual([{ noteNumber: '1', content: 'riga 0 riga 1' }]);
    expect(second.footnotes).toEqual([{ noteNumber: '1', content: 'riga 2 riga 3' }]);
  });

  // A row of two cells of three lines each, where two of the row's lines fit under the separator.
  const widow = `${exact}<w:widowControl/>`;
  it.each<[string, string, string, string[], string[]]>([
    ['without widow control both cells break after two lines', exact, exact, ['a 0', 'a 1', 'b 0', 'b 1'], ['a 2', 'b 2']],
    ['widow control in one cell takes a line more with its last one', widow, exact, ['a 0', 'b 0', 'b 1'], ['a 1', 'a 2', 'b 2']],
    ['widow control in both cells leaves one line of each', widow, widow, ['a 0', 'b 0'], ['a 1', 'a 2', 'b 1', 'b 2']],
  ])('splits a row with widow control inside each cell: %s', (_, first, second, onFirst, onSecond) => {
    const cell = (label: string, pPr: string) => `<w:tc><w:tcPr><w:tcW w:w="2000" w:type="dxa"/></w:tcPr>${p(lines(3, label), pPr)}</w:tc>`;
    const twoCells = `<w:tbl><w:tblPr><w:tblW w:w="4000" w:type="dxa"/></w:tblPr><w:tblGrid><w:gridCol w:w="2000"/><w:gridCol w:w="2000"/></w:tblGrid>`
      + `<w:tr>${cell('a', first)}${cell('b', second)}</w:tr></w:tbl>`;
    const result = layOut({
      body: filler(6) + p(run('rimando') + '<w:r><w:footnoteReference w:id="1"/></w:r>') + filler(6) + page(),
      footnotes: `<w:footnote w:type="separator" w:id="-1">${p(run('—'))}</w:footnote><w:footnote w:type="continuationSeparator" w:id="0">${p(run('——'))}</w:footnote>`
        + `<w:footnote w:id="1">${twoCells}</w:footnote>`,
    });
    const shown = (record: PageRecord) => (record.footnotes[0]?.content.match(/[ab] \d/g) ?? []).sort();
    expect(shown(result.pages[0])).toEqual(onFirst);
    expect(shown(result.pages[1])).toEqual(onSecond);
  });
});

describe('text frames', () => {
  // A frame of one exact 20-point line, 144 points wide, before the paragraph it is anchored to.
  const framed = (framePr: string, inner = run('riquadro')) => p(inner, `${exact}<w:framePr w:w="2880" ${framePr}/>`);
  const anchorLine = (record: PageRecord) => record.body.find((e) => e.kind === 'line');

  it.each<[string, string, number, number]>([
    ['text flows around one at the column\'s left beside it', 'w:wrap="around" w:hAnchor="text" w:xAlign="left" w:vAnchor="text" w:y="0"', 72 + 144, 72],
    ['its distance from the text widens the gap', 'w:wrap="around" w:hSpace="360" w:hAnchor="text" w:xAlign="left" w:vAnchor="text" w:y="0"', 72 + 144 + 18, 72],
    ['text goes below one it may not stand beside', 'w:wrap="notBeside" w:hAnchor="text" w:xAlign="left" w:vAnchor="text" w:y="0"', 72, 92],
    ['an exact height counts, not its text', 'w:wrap="notBeside" w:h="800" w:hRule="exact" w:hAnchor="text" w:vAnchor="text" w:y="0"', 72, 112],
    ['its space above and below pushes the text down further', 'w:wrap="notBeside" w:vSpace="200" w:hAnchor="text" w:vAnchor="text" w:y="0"', 72, 102],
    ['one placed lower on the page leaves the first line alone', 'w:wrap="around" w:hAnchor="page" w:x="0" w:vAnchor="page" w:y="4000"', 72, 72],
  ])('lifts a frame out of the flow: %s', (_, framePr, x, y) => {
    const result = layOut({ body: framed(framePr) + p(run('testo')) + page() });
    const [first] = result.pages;
    expect(first.body.flatMap((e) => (e.kind === 'line' ? [e.text] : []))).toEqual(['testo']);
    expect(anchorLine(first)).toMatchObject({ x, y });
    expect(first.guesses).toEqual([]);
  });

  it('places a frame on the page of the paragraph it is anchored to, with its bookmarks', () => {
    const result = layOut({ body: filler(10) + framed('w:wrap="around" w:vAnchor="text" w:y="0"', bookmark('inFrame') + run('riquadro')) + p(run('testo')) + page() });
    expect(result.pages).toHaveLength(2);
    expect(result.places.get('inFrame')?.page).toBe(2);
    expect(anchorLine(result.pages[1])).toMatchObject({ x: 72 + 144, y: 72 });
  });
});

describe('restarts', () => {
  it('lays a page of columns out again when a note referred to in a later column takes room from an earlier one', () => {
    const footnotes = `<w:footnote w:type="separator" w:id="-1">${p(run('—'))}</w:footnote><w:footnote w:id="1">${p(run('nota'))}</w:footnote>`;
    const result = layOut({ body: filler(13) + p(run('rimando') + '<w:r><w:footnoteReference w:id="1"/></w:r>') + filler(2) + page('<w:cols w:num="2" w:space="720"/>'), footnotes });
    const [first] = result.pages;
    // The separator and the note take two lines' room at the foot of both columns.
    const bottom = 72 + 200 - 40;
    expect(Math.max(...first.body.map((e) => e.y + e.height))).toBeCloseTo(bottom, 6);
    expect(first.body.filter((e) => e.kind === 'line')).toHaveLength(16);
    expect(first.footnotes).toEqual([{ noteNumber: '1', content: 'nota' }]);
  });

  const kept = filler(8) + p(bookmark('title') + run('Titolo'), exact + '<w:keepNext/>') + p(lines(4), exact + '<w:widowControl/>') + page();

  it('moves a heading kept with the next paragraph to the page that paragraph starts on', () => {
    expect(layOut({ body: kept }).places.get('title')?.page).toBe(2);
  });

  it('throws past the cap on returns to earlier blocks, so the export falls back instead of hanging', () => {
    expect(() => layOut({ body: kept }, { maxRestarts: 0 })).toThrow(/returned to earlier blocks/);
  });
});

describe('sections and columns', () => {
  it('evens out two columns before a continuous section break', () => {
    const twoColumns = page('<w:cols w:num="2" w:space="720"/>');
    const result = layOut({ body: filler(4) + p(run('ultima'), exact) + `<w:p><w:pPr>${exact}${twoColumns}</w:pPr></w:p>` + p(bookmark('after') + run('dopo')) + page('<w:type w:val="continuous"/>') });
    const [first] = result.pages;
    const lines = first.body.filter((e) => e.kind === 'line');
    const bottoms = (left: boolean) => Math.max(...lines.filter((e) => e.kind === 'line' && (e.x < 300) === left && e.block < 6).map((e) => e.y + e.height));
    expect(Math.abs(bottoms(true) - bottoms(false))).toBeLessThanOrEqual(0.01);
    expect(result.pageCount).toBe(1);
    const after = lines.find((e) => e.kind === 'line' && e.text === 'dopo');
    expect(after?.y).toBeCloseTo(bottoms(true), 2);
  });

  it('counts the start number of a continuous section begun mid-page as that page\'s number', () => {
    const result = layOut({
      body: p(run('uno')) + `<w:p><w:pPr>${exact}${page()}</w:pPr></w:p>` + p(bookmark('same') + run('due')) + p(pageBreak + bookmark('next') + run('tre'))
        + page('<w:type w:val="continuous"/><w:pgNumType w:start="7"/>'),
    });
    expect(result.bookmarks.get('same')).toBe('1');
    expect(result.bookmarks.get('next')).toBe('8');
  });

  it('prefixes page numbers with the chapter number of the last heading of the section\'s level', () => {
    const styles = '<w:style w:type="paragraph" w:styleId="Titolo1"><w:name w:val="heading 1"/><w:pPr><w:numPr><w:numId w:val="1"/></w:numPr></w:pPr></w:style>';
    const numbering = '<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/></w:lvl></w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>';
    const heading = (text: string) => `<w:p><w:pPr><w:pStyle w:val="Titolo1"/>${exact}</w:pPr>${run(text)}</w:p>`;
    const result = layOut({
      styles, numbering,
      body: heading('Primo') + p(bookmark('a') + run('a')) + p(pageBreak) + heading('Secondo') + p(bookmark('b') + run('b')) + page('<w:pgNumType w:chapStyle="1" w:chapSep="enDash"/>'),
    });
    expect(result.bookmarks.get('a')).toBe('1–1');
    expect(result.bookmarks.get('b')).toBe('2–2');
  });

  it('takes the first page\'s header on a title page, the even one on even pages, and none of a kind the section lacks', () => {
    const refs = '<w:headerReference w:type="first" r:id="hFirst"/><w:headerReference w:type="default" r:id="hDefault"/>';
    const headers = { hFirst: p(run('prima')), hDefault: p(run('pagine')), hEven: p(run('pari')) };
    const body = p(run('a') + pageBreak + run('b') + pageBreak + run('c'));
    const kinds = (settings: string, extra: string) => layOut({ body: body + page(refs + extra + '<w:titlePg/>'), headers, settings }).pages.map((pg) => pg.header);
    expect(kinds('<w:evenAndOddHeaders/>', '<w:headerReference w:type="even" r:id="hEven"/>')).toEqual(['first', 'even', 'default']);
    expect(kinds('<w:evenAndOddHeaders/>', '')).toEqual(['first', undefined, 'default']);
    expect(kinds('', '')).toEqual(['first', 'default', 'default']);
  });
});

describe('endnotes', () => {
  it('places the endnotes after the body below their separator, the continuation separator heading later pages', () => {
    const endnotes = `<w:endnote w:type="separator" w:id="-1">${p(run('—'))}</w:endnote><w:endnote w:type="continuationSeparator" w:id="0">${p(run('——'))}</w:endnote>
      <w:endnote w:id="1">${p(bookmark('inEndnote') + lines(3, 'nota'))}</w:endnote><w:endnote w:id="2">${p(bookmark('second') + run('seconda'))}</w:endnote>`;
    const result = layOut({ body: filler(6) + p(run('x') + '<w:r><w:endnoteReference w:id="1"/></w:r>' + run('y') + '<w:r><w:endnoteReference w:id="2"/></w:r>') + page(), endnotes });
    expect(result.places.get('inEndnote')?.page).toBe(1);
    expect(result.places.get('second')?.page).toBe(2);
    const [first, second] = result.pages;
    expect(first.endnotes.map((n) => n.noteNumber)).toEqual(['i']);
    expect(second.endnotes).toEqual([{ noteNumber: 'ii', content: 'seconda' }]);
    // The separator stands below the body's seven lines; on page 2 the continuation separator takes the first line.
    expect(lineYs(first).slice(7, 8)).toEqual([72 + 7 * 20]);
    expect(lineYs(second)[0]).toBe(72 + 20);
  });
});

describe('drawings that text flows around', () => {
  const anchor = (wrap: string) => `<w:r><w:drawing><wp:anchor distT="0" distB="0" distL="0" distR="0" allowOverlap="1"><wp:simplePos x="0" y="0"/>
    <wp:positionH relativeFrom="column"><wp:align>left</wp:align></wp:positionH><wp:positionV relativeFrom="paragraph"><wp:posOffset>0</wp:posOffset></wp:positionV>
    <wp:extent cx="1270000" cy="508000"/>${wrap}</wp:anchor></w:drawing></w:r>`;

  it.each([
    ['lines beside a square-wrapped picture start right of it until they pass its bottom', '<wp:wrapSquare wrapText="bothSides"/>', [172, 172, 72]],
    ['a picture wrapped top and bottom moves the lines below it', '<wp:wrapTopAndBottom/>', [72, 72, 72]],
  ])('%s', (_, wrap, xs) => {
    const result = layOut({ body: p(anchor(wrap) + lines(3)) + page() });
    const placed = result.pages[0].body.filter((e) => e.kind === 'line');
    expect(placed.map((e) => (e.kind === 'line' ? Math.round(e.x) : 0))).toEqual(xs);
    if (wrap.includes('TopAndBottom')) expect(lineYs(result.pages[0])[0]).toBeCloseTo(72 + 40, 2);
  });
});

describe('tables across pages', () => {
  const cell = (inner: string) => `<w:tc><w:tcPr><w:tcW w:w="4000" w:type="dxa"/></w:tcPr>${inner}</w:tc>`;
  const row = (trPr: string, inner: string) => `<w:tr><w:trPr>${trPr}</w:trPr>${cell(inner)}</w:tr>`;
  const table = (rows: string) => `<w:tbl><w:tblPr><w:tblW w:w="4000" w:type="dxa"/><w:tblCellMar><w:left w:w="0" w:type="dxa"/><w:right w:w="0" w:type="dxa"/></w:tblCellMar></w:tblPr><w:tblGrid><w:gridCol w:w="4000"/></w:tblGrid>${rows}</w:tbl>`;
  const rowsOn = (record: PageRecord) => record.body.filter((e) => e.kind === 'row').map((e) => (e.kind === 'row' ? [e.row, e.height] : []));

  it('lets a cell merged down rows grow the last row of its merge by what its text needs beyond the rows above', () => {
    const merged = (merge: string, inner: string) => `<w:tc><w:tcPr><w:tcW w:w="4000" w:type="dxa"/><w:vMerge${merge}/></w:tcPr>${inner}</w:tc>`;
    const rows = `<w:tr>${merged(' w:val="restart"', p(lines(4), exact))}${cell(p(run('a')))}</w:tr><w:tr>${merged('', p(''))}${cell(p(run('b')))}</w:tr>`;
    const body = table(rows).replace('<w:gridCol w:w="4000"/>', '<w:gridCol w:w="4000"/><w:gridCol w:w="4000"/>') + p(run('fine')) + page();
    expect(rowsOn(layOut({ body }).pages[0])).toEqual([[0, 20], [1, 60]]);
  });

  it('repeats the header rows on each page and splits a long row line by line', () => {
    const result = layOut({ body: filler(6) + table(row('<w:tblHeader/>', p(run('Intestazione'))) + row('', p(bookmark('late') + lines(6), exact))) + p(run('fine')) + page() });
    const [first, second] = result.pages;
    expect(rowsOn(first)).toEqual([[0, 20], [1, 60]]);
    expect(rowsOn(second)).toEqual([[0, 20], [1, 60]]);
    expect(result.places.get('late')?.page).toBe(1);
  });

  it.each([
    ['an exact-height row that does not fit moves to the next page', '<w:trHeight w:val="1600" w:hRule="exact"/>', 8, [[], [[0, 80]]]],
    ['one taller than an empty page is cut at the page end', '<w:trHeight w:val="4800" w:hRule="exact"/>', 8, [[[0, 40]]]],
    ['a row that may not split moves whole', '<w:cantSplit/>', 8, [[], [[0, 60]]]],
  ])('%s', (_, trPr, before, expected) => {
    const result = layOut({ body: filler(before) + table(row(trPr, p(lines(3), exact))) + page() });
    expect(result.pages.slice(0, 2).map(rowsOn)).toEqual(expected);
  });
});
