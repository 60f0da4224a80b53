// The editor's extension list: the chapter schema with the in-editor views of the own nodes.
import type { AnyExtension } from '@tiptap/core';
import { ReactNodeViewRenderer } from '@tiptap/react';
import type { ComponentType } from 'react';
import type { ReactNodeViewProps } from '@tiptap/react';
import { buildExtensions, OWN_NODES } from './schema';
import { AnchorView, CiteView, FootnoteView, XrefView } from './views/inlineViews';
import { FigureView, PdfPageView } from './views/blockViews';
import { SurveyReportView } from './views/SurveyReportView';

const VIEWS: Record<string, ComponentType<ReactNodeViewProps>> = {
  anchor: AnchorView,
  xref: XrefView,
  figure: FigureView,
  cite: CiteView,
  footnote: FootnoteView,
  pdfPage: PdfPageView,
  surveyReport: SurveyReportView,
};

/** Schema and views; document import parses HTML with the same list. */
export const editorExtensions: AnyExtension[] = buildExtensions(
  OWN_NODES.map((node) => {
    const view = VIEWS[node.name];
    return view ? node.extend({ addNodeView: () => ReactNodeViewRenderer(view) }) : node;
  }),
);
