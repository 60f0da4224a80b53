// @vitest-environment node
// What the engine does not reproduce as Word does, each met in a small document: the pass records
// its reason on the page, and goes on with the approximation.
import { describe, expect, it } from 'vitest';
import { REASON_TEXTS, type ReasonId } from './reasons';
import { exact, layOut, p, page, pageBreak, run, type Fixture } from './testing/smallDocument';

const compat = (mode: number) => `<w:compat><w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" w:val="${mode}"/></w:compat>`;
// Documents in current Word's layout unless they say otherwise.
const current = (fixture: Fixture): Fixture => ({ settings: compat(15), ...fixture });
const reasonsOf = (fixture: Fixture) => layOut(current(fixture)).pages.flatMap((record) => record.guesses);
const lineWidths = (fixture: Fixture) => layOut(current(fixture)).pages.flatMap((record) => record.body.flatMap((e) => (e.kind === 'line' ? [e.textWidth] : [])));
const body = (...blocks: string[]) => blocks.join('') + page();
const inRun = (inner: string) => `<w:r>${inner}</w:r>`;

// Word writes a picture as a shape of the picture-frame type, whose outline is not drawn.
const pictureType = '<v:shapetype id="_x0000_t75" coordsize="21600,21600" o:spt="75" stroked="f"/>';
const vml = (shapes: string) => inRun(`<w:pict>${shapes}</w:pict>`);
const object = (shapes: string) => inRun(`<w:object>${shapes}<o:OLEObject Type="Embed" ProgID="Equation.3"/></w:object>`);
const picture = (style: string) => `<v:shape type="#_x0000_t75" style="${style}"><v:imagedata r:id="img" o:title=""/></v:shape>`;

describe('VML pictures and shapes, and embedded objects', () => {
  it.each<[string, string, number]>([
    ['a picture, by its style', vml(pictureType + picture('width:144pt;height:72pt')), 144],
    ['an embedded object, by its shape', object(pictureType + picture('width:2in;height:20pt')), 144],
    ['a rectangle, with its outline', vml('<v:rect style="width:100pt;height:20pt" strokeweight="2pt"/>'), 102],
    ['a rectangle without an outline', vml('<v:rect style="width:100pt;height:20pt" stroked="f"/>'), 100],
  ])('measures %s in its line', (_, content, width) => {
    expect(lineWidths({ body: body(p(content)) })[0]).toBeCloseTo(width, 6);
  });

  it('draws no outline in compatibility mode 12', () => {
    expect(lineWidths({ body: body(p(vml('<v:rect style="width:100pt;height:20pt" strokeweight="2pt"/>'))), settings: compat(12) })[0]).toBeCloseTo(100, 6);
  });

  it('leaves a shape placed on the page out of the line it is anchored in', () => {
    const floating = vml('<v:rect style="position:absolute;width:300pt;height:20pt" stroked="f"/>');
    expect(lineWidths({ body: body(p(floating + run('x'))) })[0]).toBeLessThan(10);
  });
});

// Notes 1 to 3, each one line, after their separators.
const notesPart = (tag: 'footnote' | 'endnote', separator = p(inRun('<w:separator/>'))) => `<w:${tag} w:type="separator" w:id="-1">${separator}</w:${tag}>
  <w:${tag} w:type="continuationSeparator" w:id="0">${p(inRun('<w:continuationSeparator/>'))}</w:${tag}>` +
  [1, 2, 3].map((id) => `<w:${tag} w:id="${id}">${p(inRun(`<w:${tag}Ref/>`) + run(` nota ${id}`))}</w:${tag}>`).join('');
const footnote = (id: number) => inRun(`<w:footnoteReference w:id="${id}"/>`);
const endnote = (id: number) => inRun(`<w:endnoteReference w:id="${id}"/>`);
const withFootnotes = (sectionNotes: string, content: string): Fixture => ({
  body: content + page(`<w:footnotePr>${sectionNotes}</w:footnotePr>`), footnotes: notesPart('footnote'),
});

describe('footnotes numbered afresh on each page', () => {
  // Notes 1 and 2 on the first page, note 3 on the second.
  const document = withFootnotes('<w:numRestart w:val="eachPage"/>', p(run('a') + footnote(1)) + p(run('b') + footnote(2)) + p(pageBreak) + p(run('c') + footnote(3)));
  const numbers = (result: ReturnType<typeof layOut>) => result.pages.map((record) => record.footnotes.map((note) => note.noteNumber));

  it('number from the start on each page, by where the pass before placed them', () => {
    const first = layOut(document);
    expect(numbers(first)).toEqual([['', ''], ['']]);
    expect(numbers(layOut(document, { previous: first }))).toEqual([['1', '2'], ['1']]);
  });

  it('after a section on the same page numbered otherwise, say Word counts them in a way not followed', () => {
    const reason = REASON_TEXTS.footnotesNumberedAfreshEach;
    const second = (fixture: Fixture) => layOut(fixture, { previous: layOut(fixture) }).pages.flatMap((record) => record.guesses);
    const mixed: Fixture = {
      body: p(run('a') + footnote(1), exact + page()) + p(run('b') + footnote(2)) + page('<w:type w:val="continuous"/><w:footnotePr><w:numRestart w:val="eachPage"/></w:footnotePr>'),
      footnotes: notesPart('footnote'),
    };
    expect(second(mixed)).toContain(reason);
    expect(second(document)).not.toContain(reason);
  });

  it('start at the section\'s own number, in its format', () => {
    const lettered = withFootnotes('<w:numRestart w:val="eachPage"/><w:numFmt w:val="lowerLetter"/><w:numStart w:val="2"/>', p(run('a') + footnote(1)) + p(run('b') + footnote(2)));
    expect(numbers(layOut(lettered, { previous: layOut(lettered) }))).toEqual([['b', 'c']]);
  });
});

const table = (cell: string) => `<w:tbl><w:tblGrid><w:gridCol w:w="4000"/></w:tblGrid><w:tr><w:tc>${cell}</w:tc></w:tr></w:tbl>`;
// A frame Word leaves in the flow of the text: no width of its own, and text does not flow around it.
const inFlowFrame = '<w:framePr w:wrap="none" w:vAnchor="text" w:hAnchor="text"/>';
// A frame Word lifts out of the flow, text flowing around it.
const wrappedFrame = '<w:framePr w:w="2000" w:wrap="around" w:vAnchor="text" w:hAnchor="text" w:y="0"/>';
const hiddenMark = `${exact}<w:rPr><w:vanish/></w:rPr>`;
const deletedMark = `${exact}<w:rPr><w:del w:id="7" w:author="Relatore" w:date="2026-03-01T10:00:00Z"/></w:rPr>`;
const keptWithNext = `<w:keepNext/>${exact}`;
const control = (blocks: string) => `<w:sdt><w:sdtPr><w:id w:val="5"/></w:sdtPr><w:sdtContent>${blocks}</w:sdtContent></w:sdt>`;
const bodyLines = (fixture: Fixture) => layOut(current(fixture)).pages.flatMap((record) => record.body.flatMap((e) => (e.kind === 'line' ? [e.text] : [])));
const oddPage = '<w:type w:val="oddPage"/>';
// A section break in a paragraph's properties, of the same page as the document's last section.
const sectionBreak = page;

describe('hidden and deleted paragraph marks', () => {
  it.each<[string, string, string[]]>([
    ['a deleted mark runs its paragraph into the next', p(run('uno'), deletedMark) + p(run('due')), ['unodue']],
    ['deleted marks in a row run three paragraphs into one', p(run('uno'), deletedMark) + p(run('due'), deletedMark) + p(run('tre')), ['unoduetre']],
    ['a hidden mark runs its paragraph into a next one formatted alike', p(run('uno'), hiddenMark) + p(run('due')), ['unodue']],
    ['a paragraph that shows nothing behind a hidden mark is left out', p(run('uno')) + p('', hiddenMark) + p(run('due')), ['uno', 'due']],
    ['so is one at the end of the body', p(run('uno')) + p('', hiddenMark), ['uno']],
    ['a deleted mark before a table keeps its paragraph', p(run('uno'), deletedMark) + table(p(run('cella'))), ['uno']],
  ])('%s', (_, blocks, expected) => {
    expect(bodyLines({ body: body(blocks) })).toEqual(expected);
  });

  it('keeps the bookmarks of a paragraph it leaves out', () => {
    const result = layOut(current({ body: body(p(run('uno')) + p('<w:bookmarkStart w:id="3" w:name="qui"/><w:bookmarkEnd w:id="3"/>', hiddenMark) + p(run('due'))) }));
    expect(result.places.get('qui')?.page).toBe(1);
  });

  it('leaves out a hidden section break that shows nothing before a section on its own page', () => {
    const result = layOut(current({ body: p(run('uno')) + p('', hiddenMark + sectionBreak()) + p(run('due')) + page() }));
    expect(result.pages.map((record) => record.body.flatMap((e) => (e.kind === 'line' ? [e.text] : [])))).toEqual([['uno'], ['due']]);
  });
});

describe('the reason each approximation records', () => {
  it.each<[string, Fixture, ReasonId]>([
    ['footnotes at the end of the document', withFootnotes('<w:pos w:val="docEnd"/>', p(run('a') + footnote(1))), 'footnotesPutElsewhereBottom'],
    ['footnotes below the text after space below the last paragraph', withFootnotes('<w:pos w:val="beneathText"/>', p(run('a') + footnote(1), '<w:spacing w:line="400" w:lineRule="exact" w:before="0" w:after="240"/>')), 'footnotesBelowTextAfter'],
    ['footnotes below the text of two columns', {
      body: p(run('a') + footnote(1)) + page('<w:footnotePr><w:pos w:val="beneathText"/></w:footnotePr><w:cols w:num="2" w:space="720"/>'), footnotes: notesPart('footnote'),
    }, 'footnotesBelowTextColumns'],
    ['endnotes numbered afresh on each page', {
      body: p(run('a') + endnote(1)) + page(), endnotes: notesPart('endnote'), settings: compat(15) + '<w:endnotePr><w:numRestart w:val="eachPage"/></w:endnotePr>',
    }, 'endnotesNumberedAfreshEach'],
    ['a paragraph that shows nothing behind a hidden mark at the end of a footnote with a note after it', {
      body: body(p(run('a') + footnote(1))),
      footnotes: notesPart('footnote').replace(`${run(' nota 1')}</w:p>`, `${run(' nota 1')}</w:p>${p('', hiddenMark)}`),
    }, 'paragraphNothingShownMark'],
    ['a deleted mark before such a paragraph', {
      body: body(p(run('a') + footnote(1))),
      footnotes: notesPart('footnote').replace(`${run(' nota 1')}</w:p>`, `${run(' nota 1')}</w:p>${p(run('b'), deletedMark)}${p('', hiddenMark)}`),
    }, 'deletedParagraphMarkBefore'],
    ['a drop cap', { body: body(p(run('C'), '<w:framePr w:dropCap="drop" w:lines="3" w:wrap="around" w:vAnchor="text" w:hAnchor="text"/>') + p(run('apitolo'))) }, 'textFrameTextFlows'],
    ['a text frame of a width of its own', { body: body(p(run('riquadro'), inFlowFrame.replace('/>', ' w:w="2000"/>')) + p(run('testo'))) }, 'textFrameTextFlows'],
    ['a text frame in a table cell', { body: body(table(p(run('riquadro'), inFlowFrame) + p(run('testo')))) }, 'textFrameTableCell'],
    ['a text frame given by its paragraph and its style', {
      body: body(p(run('riquadro'), `<w:pStyle w:val="Riquadro"/>${inFlowFrame}`) + p(run('testo'))),
      styles: `<w:style w:type="paragraph" w:styleId="Riquadro"><w:name w:val="Riquadro"/><w:pPr>${inFlowFrame}</w:pPr></w:style>`,
    }, 'textFrameGivenBoth'],
    ['a text frame of a height rule not known', { body: body(p(run('riquadro'), inFlowFrame.replace('/>', ' w:h="400" w:hRule="fixed"/>')) + p(run('testo'))) }, 'textFrameHeightRule'],
    ['a text frame placed against what is not followed', { body: body(p(run('riquadro'), '<w:framePr w:w="2000" w:wrap="around" w:hAnchor="character"/>') + p(run('testo'))) }, 'textFramePlacedAgainst'],
    ['a text frame lined up inside its column', { body: body(p(run('riquadro'), '<w:framePr w:w="2000" w:wrap="around" w:hAnchor="text" w:xAlign="inside"/>') + p(run('testo'))) }, 'textFrameLinedUp'],
    ['a text frame before a table', { body: body(p(run('riquadro'), wrappedFrame) + table(p(run('cella')))) }, 'textFrameBeforeTable'],
    ['a text frame of paragraphs with other borders at their sides', {
      body: body(p(run('uno'), wrappedFrame) + p(run('due'), `<w:pBdr><w:left w:val="single" w:sz="8" w:space="4"/></w:pBdr>${wrappedFrame}`) + p(run('testo'))),
    }, 'textFrameParagraphsOther'],
    ['text frames over each other', { body: body(p(run('uno'), wrappedFrame) + p(run('due'), wrappedFrame.replace('w:w="2000"', 'w:w="2400"')) + p(run('testo'))) }, 'drawingsTextFlowsAround'],
    ['a text frame with nothing after it in its section', { body: body(p(run('testo')) + p(run('riquadro'), inFlowFrame) + p(run('ancora'), inFlowFrame)) }, 'textFrameNoParagraph'],
    ['an endnote separator of text without a separator mark', { body: body(p(run('a') + endnote(1))), endnotes: notesPart('endnote', p(run('* * *'))) }, 'endnoteSeparatorTableText'],
    ['an endnote separator with a table in it', { body: body(p(run('a') + endnote(1))), endnotes: notesPart('endnote', table(p(inRun('<w:separator/>')))) }, 'endnoteSeparatorTableText'],
    ['a footnote ending with a table where the note text style is not Normal', {
      body: body(p(run('a') + footnote(1))),
      styles: '<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>' +
        '<w:style w:type="paragraph" w:styleId="Nota"><w:name w:val="footnote text"/><w:rPr><w:sz w:val="20"/></w:rPr></w:style>',
      footnotes: notesPart('footnote').replace(`${run(' nota 1')}</w:p>`, `${run(' nota 1')}</w:p>${table(p(run('dati'), '<w:pStyle w:val="Nota"/>'))}`)
        .replace(`<w:p><w:pPr>${exact}</w:pPr><w:r><w:footnoteRef/></w:r>${run(' nota 1')}`, `<w:p><w:pPr><w:pStyle w:val="Nota"/></w:pPr><w:r><w:footnoteRef/></w:r>${run(' nota 1')}`),
    }, 'footnoteEndnoteEndsTable'],
    ['a deleted footnote reference where footnotes are numbered on each page', withFootnotes('<w:numRestart w:val="eachPage"/>', p(run('a') + `<w:del w:id="8" w:author="Relatore">${footnote(1)}</w:del>`)), 'deletedFootnoteReferenceSection'],
    ['a deleted footnote reference with a mark of its own', withFootnotes('', p(run('a') + '<w:del w:id="8" w:author="Relatore"><w:r><w:footnoteReference w:customMarkFollows="1" w:id="1"/><w:delText>*</w:delText></w:r></w:del>')), 'deletedFootnoteEndnoteReference'],
    ['a hidden mark between paragraphs formatted otherwise', { body: body(p(run('uno'), hiddenMark) + p(run('due'), keptWithNext)) }, 'hiddenParagraphMarkBetween'],
    ['a hidden mark at the end of a content control with nothing after it', { body: body(p(run('uno')) + control(p(run('due'), hiddenMark))) }, 'hiddenParagraphMarkEnd'],
    ['a deleted mark at the end of a content control nested in another', { body: body(control(control(p(run('uno'), deletedMark))) + p(run('due'))) }, 'deletedParagraphMarkEnd'],
    ['a hidden section break of a paragraph that shows text', { body: p(run('uno'), hiddenMark + sectionBreak()) + p(run('due')) + page() }, 'hiddenSectionBreakParagraphText'],
    ['a hidden section break that shows nothing before an odd page section', { body: p(run('uno')) + p('', hiddenMark + sectionBreak()) + p(run('due')) + page(oddPage) }, 'hiddenSectionBreakParagraph'],
    ['a deleted section break of a paragraph that shows text before a table', {
      body: p(run('uno'), deletedMark + sectionBreak()) + table(p(run('cella'))) + page(),
    }, 'deletedSectionBreakParagraph'],
    ['endnotes at the end of a section before one on a page of its own', {
      body: p(run('a') + endnote(1), '<w:sectPr/>') + p(run('b')) + page(),
      endnotes: notesPart('endnote'), settings: compat(15) + '<w:endnotePr><w:pos w:val="sectEnd"/></w:endnotePr>',
    }, 'endnotesEndSectionBefore'],
    ['a shape text flows around', { body: body(p(vml('<v:rect style="position:absolute;width:30pt;height:20pt"><w10:wrap type="square"/></v:rect>'))) }, 'vmlDrawingTextFlows'],
    ['a drawing of two shapes', { body: body(p(vml('<v:rect style="width:30pt;height:20pt"/><v:oval style="width:30pt;height:20pt"/>'))) }, 'vmlDrawingMoreShape'],
    ['a shape with a width only', { body: body(p(vml('<v:rect style="width:30pt"/>'))) }, 'vmlDrawingWidthBut'],
    ['a shape with no size', { body: body(p(vml('<v:oval/>'))) }, 'vmlDrawingNoSize'],
    ['a picture with no size', { body: body(p(vml(pictureType + picture('')))) }, 'vmlPictureNoSize'],
    ['a length in ems', { body: body(p(vml('<v:rect style="width:3em;height:20pt"/>'))) }, 'vmlDrawingLengthUnits'],
    ['an embedded object without a shape', { body: body(p(object(''))) }, 'embeddedObjectWithoutShape'],
    ['an embedded object with no size', { body: body(p(object(pictureType + picture('')))) }, 'embeddedObjectNoSize'],
    ['an embedded object in compatibility mode 12', { body: body(p(object(pictureType + picture('width:20pt;height:20pt')))), settings: compat(12) }, 'vmlShapeTextFlows'],
  ])('%s', (_, fixture, id) => {
    expect(reasonsOf(fixture)).toContain(REASON_TEXTS[id]);
  });

  it('records nothing for footnotes below the text of a last paragraph without space below it', () => {
    expect(reasonsOf(withFootnotes('<w:pos w:val="beneathText"/>', p(run('a') + footnote(1))))).toEqual([]);
  });

  it.each<[string, string]>([
    ['a VML picture in its line', p(vml(pictureType + picture('width:144pt;height:72pt')) + run('testo'))],
    ['a text frame in the flow, before the paragraph it is anchored to', p(run('riquadro'), inFlowFrame) + p(run('testo'))],
    ['a text frame text flows around, before the paragraph it is anchored to', p(run('riquadro'), wrappedFrame) + p(run('testo'))],
    ['a paragraph that shows nothing behind a hidden mark, before another', p('', hiddenMark) + p(run('testo'))],
    ['a hidden mark at the end of a content control with a paragraph after it', control(p(run('uno'), hiddenMark)) + p(run('due'))],
  ])('records nothing for %s, laid out as Word does', (_, blocks) => {
    expect(reasonsOf({ body: body(blocks) })).toEqual([]);
  });
});
