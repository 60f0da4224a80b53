// The store's state and what every slice is made from: the store's own set and get, and the
// ways to change the open project. Each slice declares its part of the state into
// `StoreSlices` (a feature's slice into `FeatureSlices`) from its own module, so this module
// depends on none of them.
import type { Chapter, Project } from '../project';

/** The slices the store is built with, merged in by their own declarations. */
export interface StoreSlices {}

/** The slices that features add with `addStoreSlice`, merged in by their own declarations. */
export interface FeatureSlices {}

export type AppState = StoreSlices & FeatureSlices;

export type SetState = (patch: Partial<AppState> | ((state: AppState) => Partial<AppState>)) => void;
export type GetState = () => AppState;

/** What a project action may do while the thesis is frozen for the print shop. */
export type WhileFrozen = 'refuse' | 'allow' | 'ignore';

type ListKey = 'notes' | 'resources' | 'images' | 'sources' | 'surveys' | 'transcripts';

export interface ProjectChanges {
  /**
   * Applies a change to the open project; false when there is none or the freeze refused it.
   * A structural change may move headings, so the outline is rebuilt.
   */
  mutateProject(change: (project: Project) => Project, structural?: boolean, whileFrozen?: WhileFrozen): boolean;
  mutateList<K extends ListKey>(key: K, update: (list: Project[K]) => Project[K], structural?: boolean, whileFrozen?: WhileFrozen): boolean;
  mutateChapter(chapterId: string, update: (chapter: Chapter) => Chapter): boolean;
  /** The warning of a refused edit of the frozen thesis, shown at most every 4 s. */
  warnFrozen(): void;
}

/** Makes one slice: its state and actions, which may read and change the rest of the store. */
export type SliceCreator<T> = (set: SetState, get: GetState, changes: ProjectChanges) => T;
