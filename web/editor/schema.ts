// The chapter document schema: the library's node and mark set as the thesis uses it, block ids,
// and the own nodes. Node views are attached separately (extensions.ts), so the bare schema also
// serves where nothing is shown (document import, tests).
import type { AnyExtension, Node } from '@tiptap/core';
import StarterKit from '@tiptap/starter-kit';
import TextAlign from '@tiptap/extension-text-align';
import Youtube from '@tiptap/extension-youtube';
import { uniqueIds } from './blockIds';
import { isSafeLinkUrl } from '../document/safeUrl';
import { Anchor } from './nodes/anchor';
import { Cite } from './nodes/cite';
import { Figure } from './nodes/figure';
import { Footnote } from './nodes/footnote';
import { PdfPage } from './nodes/pdfPage';
import { SurveyReport } from './nodes/surveyReport';
import { Xref } from './nodes/xref';

export const TEXT_ALIGNMENTS = ['left', 'center', 'right', 'justify'] as const;

/** The own nodes in schema order; the survey report node belongs at the end of this list. */
export const OWN_NODES: readonly Node[] = [Anchor, Xref, Figure, Cite, Footnote, PdfPage, SurveyReport];

/** The library's set, alignment and video, then block ids and the given own nodes, in that order. */
export function buildExtensions(ownNodes: readonly Node[]): AnyExtension[] {
  return [
    StarterKit.configure({
      heading: { levels: [2, 3] },
      code: false,
      codeBlock: false,
      listKeymap: false,
      trailingNode: false,
      link: {
        openOnClick: false,
        autolink: true,
        defaultProtocol: 'https',
        HTMLAttributes: { rel: 'noopener noreferrer', target: null },
        isAllowedUri: (url) => isSafeLinkUrl(url),
      },
    }),
    TextAlign.configure({ types: ['heading', 'paragraph'], alignments: [...TEXT_ALIGNMENTS] }),
    Youtube.configure({ nocookie: true, width: 560, height: 315 }),
    uniqueIds,
    ...ownNodes,
  ];
}

/** The schema without node views. */
export const schemaExtensions: AnyExtension[] = buildExtensions(OWN_NODES);
