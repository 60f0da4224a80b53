import { describe, expect, it } from 'vitest';
import { openEnvelope, createEnvelope } from './envelope';
import type { Project } from './project';
import { parseProject, serializeProject, thesisText } from './thesisFormat';

function pdfPage(attachmentId: string) {
  return { type: 'pdfPage', attrs: { attachmentId, page: 1 } };
}

/** Two attachments, only the second shown by a page nested inside a list item. */
function fixture(): Project {
  return {
    version: 1,
    id: 'p1',
    meta: { title: 'Città e «mobilità»', author: 'Anna' },
    chapters: [
      { id: 'c1', title: 'Introduzione', numbered: false, content: { type: 'doc', content: [{ type: 'paragraph', content: [{ type: 'text', text: 'Ciao 😀' }] }] } },
      {
        id: 'c2',
        title: 'Capitolo 1',
        numbered: true,
        content: { type: 'doc', content: [{ type: 'bulletList', content: [{ type: 'listItem', content: [pdfPage('used')] }] }] },
      },
    ],
    attachments: [
      { id: 'unused', name: 'a.pdf', pages: 1, pageImages: [], pdf: 'QUJD', addedAt: 1 },
      { id: 'used', name: 'b.pdf', pages: 1, pageImages: [], pdf: 'REVG', addedAt: 2 },
    ],
    notes: [],
    frozen: null,
    extraKey: { kept: true },
    updatedAt: 5,
  } as unknown as Project;
}

describe('thesis file format', () => {
  it('writes compact JSON with "format" first and only the referenced attachments', () => {
    const text = serializeProject(fixture());
    expect(text.startsWith('{"format":"scriptor","version":1,')).toBe(true);
    expect(text).not.toMatch(/\n|": /);
    const value = JSON.parse(text);
    expect(value.attachments.map((a: { id: string }) => a.id)).toEqual(['used']);
    expect(value.extraKey).toEqual({ kept: true });
  });

  it('writes exactly what JSON.stringify writes, members without a JSON form left out', () => {
    const project = { ...fixture(), reviewLog: undefined, images: [{ id: 'i1', src: 'data:,x', note: undefined }] } as unknown as Project;
    const expected = JSON.stringify({ format: 'scriptor', ...project, attachments: [project.attachments[1]] });
    expect(serializeProject(project)).toBe(expected);
    expect(serializeProject(project)).toBe(expected);
  });

  // The store replaces the records it changes, and a saved record must never come back stale.
  it.each([
    ['an image', (p: Project): Project => ({ ...p, images: [{ ...p.images[0], license: 'cc0' }] })],
    ['a chapter', (p: Project): Project => ({ ...p, chapters: [{ ...p.chapters[0], title: 'Premessa' }, p.chapters[1]] })],
    ['an attachment', (p: Project): Project => ({ ...p, attachments: [p.attachments[0], { ...p.attachments[1], name: 'c.pdf' }] })],
    ['the list of chapters', (p: Project): Project => ({ ...p, chapters: [p.chapters[1], p.chapters[0]] })],
  ])('writes the new form after a change to %s', (_, change) => {
    const before = { ...fixture(), images: [{ id: 'i1', src: 'data:,x', license: 'cc-by' }] } as unknown as Project;
    serializeProject(before);
    const after = change(before);
    const used = after.attachments.filter((a) => a.id === 'used');
    expect(serializeProject(after)).toBe(JSON.stringify({ format: 'scriptor', ...after, attachments: used }));
    expect(serializeProject(after)).not.toBe(serializeProject(before));
  });

  it('reads back what it wrote', () => {
    const project = fixture();
    const back = parseProject(serializeProject(project));
    expect(back).toEqual({ ...project, attachments: [project.attachments[1]] });
    expect('format' in back).toBe(false);
  });

  it.each([
    ['{"format":"other","chapters":[]}'],
    ['{"format":"scriptor","chapters":{}}'],
    ['{"chapters":[]}'],
    ['[1,2]'],
    ['null'],
  ])('refuses %s as not a thesis', (text) => {
    expect(() => parseProject(text)).toThrow('Il file non è una tesi Scriptor valida.');
  });

  it('opens a file of a later version and reports JSON syntax errors with the parser text', () => {
    expect(parseProject('{"format":"scriptor","version":7,"chapters":[]}').version).toBe(7);
    expect(() => parseProject('{"format":')).toThrow(SyntaxError);
  });

  it('seals the same text for a protected thesis', async () => {
    const project = fixture();
    const { state } = await createEnvelope('', 'password1', 'AAAAA');
    const sealed = await thesisText(project, state);
    expect((await openEnvelope(sealed, 'password1', 'password')).plaintext).toBe(serializeProject(project));
    expect(await thesisText(project, null)).toBe(serializeProject(project));
  });
});
