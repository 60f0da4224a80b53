// The messages between the page and the export worker.
import type { Chapter, DocNode, Project } from '../../document/project';
import { isInlineImageSrc } from '../../document/safeUrl';
import type { PreparedDocx } from './blocks';

export interface DocxRequest {
  project: Project;
  prepared: PreparedDocx;
  uiLanguage: string;
  /** whether the page estimate is made and the page fields filled */
  pageNumbers: boolean;
}

export type DocxAnswer = { ok: true; bytes: Uint8Array } | { ok: false; message: string };

type StandIn = (src: string) => string;

function figuresWithStandIns(node: DocNode, standIn: StandIn): DocNode {
  const src = node.attrs?.src;
  if (node.type === 'figure' && typeof src === 'string') {
    const replaced = standIn(src);
    return replaced === src ? node : { ...node, attrs: { ...node.attrs, src: replaced } };
  }
  if (!node.content) return node;
  let changed = false;
  const content = node.content.map((child) => {
    const next = figuresWithStandIns(child, standIn);
    changed ||= next !== child;
    return next;
  });
  return changed ? { ...node, content } : node;
}

/** A chapter as the writer reads it: its translations are already applied to the exported language. */
function chapterForWriter({ translations: _translations, ...chapter }: Chapter, standIn: StandIn): Chapter {
  return { ...chapter, content: figuresWithStandIns(chapter.content, standIn) };
}

/**
 * The request for the worker. Its pictures are already prepared, so the project it gets has a
 * short stand-in for each inline picture (the prepared ones keyed by it) and its attached files
 * without their PDF: copying the data of forty photographs into the worker held the page for
 * over a tenth of a second. What the writer never reads stays on the page too: every chapter's
 * translations (a whole copy of the thesis for each language), the research notes, the
 * transcripts and surveys (already turned into appendices and reports), the review log and the
 * translations of the title page.
 */
export function docxRequest(project: Project, prepared: PreparedDocx, uiLanguage: string, pageNumbers: boolean): DocxRequest {
  const standIns = new Map<string, string>();
  const standIn: StandIn = (src) => {
    if (!isInlineImageSrc(src)) return src;
    let key = standIns.get(src);
    if (key === undefined) {
      key = `data:image/x-prepared,${standIns.size}`;
      standIns.set(src, key);
    }
    return key;
  };
  const light: Project = {
    ...project,
    images: project.images.map((image) => ({ ...image, src: standIn(image.src) })),
    attachments: project.attachments.map((attachment) => ({
      ...attachment, pdf: '', pageImages: attachment.pageImages.map((page) => (page ? { ...page, src: standIn(page.src) } : page)),
    })),
    chapters: project.chapters.map((chapter) => chapterForWriter(chapter, standIn)),
    notes: [],
    transcripts: [],
    surveys: [],
    reviewLog: [],
    metaTranslations: {},
  };
  const images = new Map([...prepared.images].map(([src, image]) => [standIns.get(src) ?? src, image]));
  return { project: light, prepared: { images, qr: prepared.qr }, uiLanguage, pageNumbers };
}

/** The request's thesis, taken out of it: the worker's one copy goes once the writer has read it. */
export function takeProject(request: DocxRequest): Project {
  const { project } = request;
  (request as { project?: Project }).project = undefined;
  return project;
}

/** The buffers of the prepared pictures and codes, each once, to move rather than copy. */
export function preparedBuffers(prepared: PreparedDocx): ArrayBuffer[] {
  const buffers = new Set<ArrayBuffer>();
  for (const image of prepared.images.values()) buffers.add(image.data.buffer as ArrayBuffer);
  for (const png of prepared.qr.values()) buffers.add(png.buffer as ArrayBuffer);
  return [...buffers];
}
