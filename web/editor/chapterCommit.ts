// The editor's debounced commit to the store. A pending commit remembers the thesis, chapter
// and language it was made for, so it can never land in a thesis or chapter opened since.
import type { Node as PmNode } from '@tiptap/pm/model';
import type { Chapter, DocNode } from '../document/project';
import { countWords, docText } from '../document/text';
import { useAppStore } from '../document/store';
import { stripNodeAttrs } from '../document/translations';
import { collectManualEdits } from '../language/manualEdits';

export const COMMIT_DELAY = 300;

/** What an edit belongs to. */
export interface CommitTarget {
  projectId: string;
  chapterId: string;
  /** The translation language shown, null for the primary language. */
  language: string | null;
}

interface PendingCommit extends CommitTarget {
  /** The edited document; turned into JSON only when the commit runs, never per keystroke. */
  doc: PmNode;
  timer: ReturnType<typeof setTimeout>;
  /** Thesis loads seen when the edit was made. */
  generation: number;
}

export class ChapterCommitter {
  private pending: PendingCommit | null = null;
  private generation = 0;

  /** onCommitted receives the content handed to the store, so the editor can tell it from outside changes. */
  constructor(private readonly onCommitted: (chapterId: string, content: DocNode) => void) {}

  /** Starts watching for thesis loads; the returned function flushes and stops. */
  start(): () => void {
    // A load replaces the project with a clean one (dirty false): whatever was pending belongs to the old thesis.
    const unsubscribe = useAppStore.subscribe((next, prev) => {
      if (next.project !== prev.project && !next.dirty) this.generation += 1;
    });
    return () => {
      this.flush();
      unsubscribe();
    };
  }

  /** Restarts the delay for the latest state of the edited document. */
  schedule(target: CommitTarget, doc: PmNode): void {
    if (this.pending) clearTimeout(this.pending.timer);
    this.pending = { ...target, doc, generation: this.generation, timer: setTimeout(() => this.flush(), COMMIT_DELAY) };
  }

  get hasPending(): boolean {
    return this.pending !== null;
  }

  /** Runs the pending commit now; nothing happens without one. */
  flush(): void {
    const pending = this.pending;
    if (!pending) return;
    clearTimeout(pending.timer);
    this.pending = null;
    const { project, updateChapter } = useAppStore.getState();
    if (!project || project.frozen || project.id !== pending.projectId || pending.generation !== this.generation) return;
    const chapter = project.chapters.find((c) => c.id === pending.chapterId);
    if (!chapter) return;
    const content = pending.doc.toJSON() as DocNode;
    if (pending.language) {
      commitTranslationEdits(chapter, pending.language, content);
      return;
    }
    const stored = stripNodeAttrs(content);
    this.onCommitted(pending.chapterId, stored);
    updateChapter(pending.chapterId, { content: stored });
  }
}

const nodeWords = (nodes: readonly DocNode[]) => countWords(nodes.map((node) => docText(node)).join(' '));

/** Edits of a translation view become manual block translations; the word difference goes to that language. */
function commitTranslationEdits(chapter: Chapter, language: string, view: DocNode): void {
  const groups = collectManualEdits(view, chapter, language);
  const ids = Object.keys(groups);
  if (ids.length === 0) return;
  const stored = chapter.translations?.[language]?.blocks ?? {};
  const before = ids.reduce((sum, id) => sum + nodeWords(stored[id]?.nodes ?? []), 0);
  const after = ids.reduce((sum, id) => sum + nodeWords(groups[id].nodes), 0);
  const { setBlockTranslations, recordLangActivity } = useAppStore.getState();
  setBlockTranslations(chapter.id, language, groups);
  if (after > before) recordLangActivity(language, { a: after - before });
  else if (after < before) recordLangActivity(language, { r: before - after });
}
