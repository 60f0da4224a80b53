// The thesis's own records beside its chapters: notes, link resources, images, attachments,
// surveys, transcripts and sources.
import type { Attachment, ImageAsset, LinkResource, Note, Source, Survey, Transcript } from '../project';
import { newId } from '../newProject';
import { mergeById, replaceById, withoutId } from './slice';
import type { SliceCreator } from './state';

export interface RecordsSlice {
  /** False when the thesis refused the note (frozen). */
  addNote(text: string): boolean;
  updateNote(id: string, patch: Partial<Note>): void;
  removeNote(id: string): void;
  /** False when the thesis refused the resource (frozen). */
  addResource(fields: Omit<LinkResource, 'id'>): boolean;
  updateResource(id: string, patch: Partial<LinkResource>): void;
  removeResource(id: string): void;
  addImage(fields: Omit<ImageAsset, 'id' | 'addedAt'>): ImageAsset | null;
  /** False when the thesis refused the change (frozen). */
  updateImage(id: string, patch: Partial<ImageAsset>): boolean;
  removeImage(id: string): void;
  addAttachment(fields: Omit<Attachment, 'id' | 'addedAt'>): Attachment | null;
  addSurvey(survey: Survey): void;
  updateSurvey(id: string, patch: Partial<Survey> | ((survey: Survey) => Survey), allowWhileFrozen?: boolean): void;
  removeSurvey(id: string): void;
  addTranscript(transcript: Transcript): void;
  updateTranscript(id: string, patch: Partial<Transcript>): void;
  removeTranscript(id: string): void;
  addSource(fields: Omit<Source, 'id' | 'createdAt'>): Source | null;
  /** Adds the sources not already there (same `sourceKey`); returns how many (0 when frozen). */
  addSources(list: Omit<Source, 'id' | 'createdAt'>[]): number;
  /** False when the thesis refused the change (frozen). */
  updateSource(id: string, patch: Partial<Source>): boolean;
  removeSource(id: string): void;
}

declare module './state' {
  interface StoreSlices extends RecordsSlice {}
}

/**
 * Lower-cased DOI, else ISBN, else title and year with the first author's family name, container,
 * volume, issue and pages: journals repeat titles ("Editorial", a yearly report) for distinct
 * works. A source without title has no key and is never merged. Keys are made only when sources
 * are added, so stored theses are unaffected.
 */
export function sourceKey(source: Partial<Source>): string | null {
  const norm = (value: string | undefined) => value?.trim().toLowerCase() ?? '';
  const doi = norm(source.doi);
  if (doi) return `doi:${doi}`;
  const isbn = norm(source.isbn);
  if (isbn) return `isbn:${isbn}`;
  const title = norm(source.title);
  if (!title) return null;
  const firstAuthor = norm(source.authors?.[0]?.family);
  return [title, norm(source.year), firstAuthor, norm(source.container), norm(source.volume), norm(source.issue), norm(source.pages)].join('|');
}

export const createRecordsSlice: SliceCreator<RecordsSlice> = (_set, _get, { mutateProject, mutateList }) => ({
  addNote(text) {
    const note: Note = { id: newId(), text, createdAt: Date.now(), used: false };
    return mutateList('notes', (notes) => [note, ...notes]);
  },
  updateNote(id, patch) {
    mutateList('notes', (notes) => mergeById(notes, id, patch));
  },
  removeNote(id) {
    mutateList('notes', (notes) => withoutId(notes, id));
  },

  addResource(fields) {
    const resource: LinkResource = { id: newId(), ...fields };
    return mutateList('resources', (resources) => [resource, ...resources]);
  },
  updateResource(id, patch) {
    mutateList('resources', (resources) => mergeById(resources, id, patch));
  },
  removeResource(id) {
    mutateList('resources', (resources) => withoutId(resources, id));
  },

  addImage(fields) {
    const image: ImageAsset = { id: newId(), addedAt: Date.now(), ...fields };
    return mutateList('images', (images) => [image, ...images]) ? image : null;
  },
  updateImage(id, patch) {
    return mutateList('images', (images) => mergeById(images, id, patch));
  },
  removeImage(id) {
    mutateList('images', (images) => withoutId(images, id));
  },

  addAttachment(fields) {
    const attachment: Attachment = { id: newId(), addedAt: Date.now(), ...fields };
    const accepted = mutateProject((p) => ({ ...p, attachments: [...p.attachments, attachment] }), false);
    return accepted ? attachment : null;
  },

  addSurvey(survey) {
    mutateList('surveys', (surveys) => [...surveys, survey]);
  },
  updateSurvey(id, patch, allowWhileFrozen = false) {
    mutateList(
      'surveys',
      (surveys) =>
        replaceById(surveys, id, (survey) => ({
          ...(typeof patch === 'function' ? patch(survey) : { ...survey, ...patch }),
          updatedAt: Date.now(),
        })),
      false,
      allowWhileFrozen ? 'allow' : 'refuse',
    );
  },
  removeSurvey(id) {
    mutateList('surveys', (surveys) => withoutId(surveys, id));
  },

  addTranscript(transcript) {
    mutateList('transcripts', (transcripts) => [...transcripts, transcript], false, 'allow');
  },
  updateTranscript(id, patch) {
    // What is printed (an appendix and its link) is part of the frozen thesis.
    const touchesPrint = 'appendix' in patch || 'publicUrl' in patch;
    mutateList('transcripts', (transcripts) => mergeById(transcripts, id, patch), false, touchesPrint ? 'refuse' : 'allow');
  },
  removeTranscript(id) {
    mutateList('transcripts', (transcripts) => withoutId(transcripts, id), false, 'allow');
  },

  addSource(fields) {
    const source: Source = { ...fields, id: newId(), createdAt: Date.now() };
    return mutateList('sources', (sources) => [source, ...sources], true) ? source : null;
  },

  addSources(list) {
    let added = 0;
    mutateList(
      'sources',
      (sources) => {
        const keys = new Set(sources.map(sourceKey).filter((key) => key !== null));
        const fresh: Source[] = [];
        const now = Date.now();
        for (const fields of list) {
          const key = sourceKey(fields);
          if (key !== null) {
            if (keys.has(key)) continue;
            keys.add(key);
          }
          fresh.push({ ...fields, id: newId(), createdAt: now });
        }
        added = fresh.length;
        return fresh.length ? [...fresh, ...sources] : sources;
      },
      true,
    );
    return added;
  },

  updateSource(id, patch) {
    return mutateList('sources', (sources) => mergeById(sources, id, patch), true);
  },
  removeSource(id) {
    mutateList('sources', (sources) => withoutId(sources, id), true);
  },
});
