import { describe, expect, it } from 'vitest';
import type { Project, Transcript } from '../../document/project';
import { projectForExport } from '../prepare';
import { normalisedXml, packedParts } from './docxTesting';
import { preparedA, thesisA } from './testFixtures';
import { docxRequest } from './workerProtocol';

const para = (text: string) => ({ type: 'paragraph', attrs: { id: 'tradotto01' }, content: [{ type: 'text', text }] });

/** Thesis A with its first chapter translated into English, research notes, a transcript kept out of the appendix and a review log. */
function thesisWithExtras(): Project {
  const project = thesisA();
  const [first] = project.chapters;
  const transcript: Transcript = {
    id: 'tr1', createdAt: 0, title: 'Intervista', fileName: 'intervista.wav', sizeBytes: 1, durationSec: 1, language: 'it', engine: 'locale',
    segments: [{ start: 0, end: 1, text: 'Trascrizione privata' }], speakers: {}, content: { type: 'doc', content: [para('Trascrizione privata')] }, appendix: false,
  };
  return {
    ...project,
    meta: { ...project.meta, languages: { ...project.meta.languages, secondary: ['en'] } },
    chapters: [
      {
        ...first,
        content: { type: 'doc', content: [para('Testo originale')] },
        translations: {
          en: {
            title: 'Translated title', titleHash: '', titleManual: true,
            blocks: { tradotto01: { nodes: [para('Translated block')], hash: '', manual: true, engine: 'manual', at: 0 } },
          },
        },
      },
      ...project.chapters.slice(1),
    ],
    notes: [{ id: 'n1', text: 'Appunto di ricerca', createdAt: 0, used: false }],
    transcripts: [transcript],
    reviewLog: [{ at: 0, kind: 'sent', detail: 'Voce del registro' }],
    metaTranslations: { en: { title: { text: 'Title page in English', hash: '', manual: true } } },
  };
}

const NEVER_WRITTEN = ['Appunto di ricerca', 'Trascrizione privata', 'Voce del registro'];

describe('the request to the export worker', () => {
  it.each([
    ['it', [...NEVER_WRITTEN, 'Translated block', 'Title page in English'], 'Testo originale'],
    ['en', [...NEVER_WRITTEN, 'Testo originale'], 'Translated block'],
  ])('carries none of what the writer never reads, and builds the same document (exported in %s)', async (lang, absent, written) => {
    const project = projectForExport(thesisWithExtras(), lang);
    const request = docxRequest(project, preparedA(), 'it', false);
    const sent = JSON.stringify(request.project);
    for (const text of absent) expect(sent).not.toContain(text);
    expect(request.project.chapters.filter((chapter) => chapter.translations)).toEqual([]);
    const [direct, viaRequest] = await Promise.all([packedParts(project, preparedA()), packedParts(request.project, request.prepared)]);
    const body = normalisedXml(await viaRequest.part('word/document.xml'));
    expect(body).toBe(normalisedXml(await direct.part('word/document.xml')));
    expect(body).toContain(written);
  });
});
