// What the frame shows around the thesis: the side panel, the open dialog and what it edits,
// focus mode, the scroll target and the toast.
import type { SliceCreator } from './state';

export type PanelId = 'notes' | 'resources' | 'images' | 'links' | 'sources' | 'assistant';

export type DialogId =
  | 'settings' | 'translationHelp' | 'appSettings' | 'export' | 'review' | 'imageImport' | 'imageEdit' | 'xref'
  | 'link' | 'video' | 'cite' | 'source' | 'stats' | 'typography' | 'unfreeze' | 'print' | 'quiz' | 'defense'
  | 'pdfImport' | 'surveys' | 'transcripts' | 'messaging';

export type ToastKind = 'ok' | 'warn' | 'error';

export interface ToastMessage {
  text: string;
  kind: ToastKind;
  at: number;
}

export interface DialogContext {
  tab?: string;
  imageId?: string;
  citeId?: string | null;
  sourceId?: string | null;
  surveyId?: string | null;
  transcriptId?: string | null;
}

export interface ViewSlice {
  panel: PanelId | null;
  dialog: DialogId | null;
  settingsTab: string;
  editingCiteId: string | null;
  editingSourceId: string | null;
  editingImageId: string | null;
  openSurveyId: string | null;
  openTranscriptId: string | null;
  scrollTarget: string | null;
  focusMode: boolean;
  toast: ToastMessage | null;

  setPanel(id: PanelId | null): void;
  openDialog(id: DialogId, context?: DialogContext): void;
  closeDialog(): void;
  navigateTo(targetId: string): void;
  clearScrollTarget(): void;
  toggleFocus(): void;
  notify(text: string, kind?: ToastKind): void;
}

declare module './state' {
  interface StoreSlices extends ViewSlice {}
}

/** A thesis opens, and closes, with no panel or dialog left from the one before. */
export const VIEW_OF_NEW_THESIS: Pick<ViewSlice, 'panel' | 'dialog'> = { panel: null, dialog: null };

export const createViewSlice: SliceCreator<ViewSlice> = (set, get) => ({
  ...VIEW_OF_NEW_THESIS,
  settingsTab: 'tesi',
  editingCiteId: null,
  editingSourceId: null,
  editingImageId: null,
  openSurveyId: null,
  openTranscriptId: null,
  scrollTarget: null,
  focusMode: false,
  toast: null,

  setPanel(id) {
    set((state) => ({ panel: state.panel === id ? null : id }));
  },

  openDialog(id, context = {}) {
    const next: Partial<ViewSlice> = { dialog: id };
    if (context.tab !== undefined) next.settingsTab = context.tab;
    if (context.imageId !== undefined) next.editingImageId = context.imageId;
    if ('citeId' in context) next.editingCiteId = context.citeId ?? null;
    else if (id === 'cite') next.editingCiteId = null;
    if ('surveyId' in context) next.openSurveyId = context.surveyId ?? null;
    if ('transcriptId' in context) next.openTranscriptId = context.transcriptId ?? null;
    if ('sourceId' in context) next.editingSourceId = context.sourceId ?? null;
    else if (id === 'source' || id === 'cite') next.editingSourceId = null;
    set(next);
  },
  closeDialog() {
    set({ dialog: null });
  },

  navigateTo(targetId) {
    const target = get().outline.targets[targetId];
    if (!target) return;
    set({ currentChapterId: target.chapterId, scrollTarget: target.kind === 'chapter' ? null : targetId });
  },
  clearScrollTarget() {
    set({ scrollTarget: null });
  },
  toggleFocus() {
    set((state) => ({ focusMode: !state.focusMode }));
  },
  notify(text, kind = 'ok') {
    set({ toast: { text, kind, at: Date.now() } });
  },
});
