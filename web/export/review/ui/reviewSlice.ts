// The review's own store actions: each step of the review (sending, approving, unlocking,
// switching it on or off) changes chapters, meta and log together, as one change of the thesis.
import type { ChapterApproval, ReviewLogEntry } from '../../../document/project';
import type { SliceCreator } from '../../../document/store';
import { replaceById } from '../../../document/store/slice';

export interface ReviewStep {
  /** The new approval of each chapter named; null removes it. Unknown chapters are left alone. */
  approvals?: Record<string, ChapterApproval | null>;
  reviewRequired?: boolean;
  entry: ReviewLogEntry;
}

export interface ReviewSlice {
  /** False when there is no thesis or it is frozen (the store has warned then). */
  recordReviewStep(step: ReviewStep): boolean;
  /** True, after the store's warning, when the thesis is frozen for the print shop. */
  refuseReviewWhileFrozen(): boolean;
}

declare module '../../../document/store' {
  interface FeatureSlices extends ReviewSlice {}
}

export const createReviewSlice: SliceCreator<ReviewSlice> = (_set, get, { mutateProject }) => ({
  recordReviewStep({ approvals = {}, reviewRequired, entry }) {
    return mutateProject(
      (project) => {
        let chapters = project.chapters;
        for (const [id, approval] of Object.entries(approvals)) {
          chapters = replaceById(chapters, id, ({ approval: _old, ...chapter }) => (approval ? { ...chapter, approval } : chapter));
        }
        const meta = reviewRequired === undefined ? project.meta : { ...project.meta, reviewRequired };
        return { ...project, meta, chapters, reviewLog: [...(project.reviewLog ?? []), entry] };
      },
      false,
    );
  },

  refuseReviewWhileFrozen() {
    // A refused change warns once per few seconds, like every other action on a frozen thesis.
    return !!get().project?.frozen && !mutateProject((project) => project, false);
  },
});
