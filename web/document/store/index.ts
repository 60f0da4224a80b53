// The central store: the open thesis and the view state around it. Every change to the project
// goes through an action here; records are replaced, never mutated.
//
// The store is made of slices, one per concern, each in its own module with its state and
// actions (see slice.ts). A later feature that needs state of its own adds a slice:
//
//   1. write its creator, `export const createQuizSlice: SliceCreator<QuizSlice> = (set, get, changes) => ({ … })`,
//      changing the project only through `changes.mutateProject` and its siblings, so the freeze
//      and the dirty flag hold for it too;
//   2. declare its type into the store's (state.ts):
//      `declare module '…/document/store' { interface FeatureSlices extends QuizSlice {} }`;
//   3. have the app's wiring module call `addStoreSlice(createQuizSlice)` before anything reads it.
import { create } from 'zustand';
import { createLanguagesSlice } from './languagesSlice';
import { createRecordsSlice } from './recordsSlice';
import { projectChanges } from './slice';
import type { AppState, GetState, ProjectChanges, SetState, SliceCreator } from './state';
import { createStatsSlice } from './statsSlice';
import { createThesisSlice } from './thesisSlice';
import { createViewSlice } from './viewSlice';

export type { AppState, FeatureSlices, SliceCreator } from './state';
export type { LanguagesSlice } from './languagesSlice';
export type { MeasuredPages } from './statsSlice';
export type { DialogContext, DialogId, PanelId, ToastKind, ToastMessage } from './viewSlice';
export { MAX_SECONDARY_LANGUAGES } from './languagesSlice';
export { FROZEN_WARNING } from './slice';

let storeSet: SetState;
let storeGet: GetState;
let storeChanges: ProjectChanges;

export const useAppStore = create<AppState>()((set, get) => {
  storeSet = set;
  storeGet = get;
  storeChanges = projectChanges(set, get);
  const slices = [createThesisSlice, createRecordsSlice, createLanguagesSlice, createStatsSlice, createViewSlice];
  return Object.assign({}, ...slices.map((slice) => slice(set, get, storeChanges))) as AppState;
});

/** Adds a feature's slice to the store; its names must not clash with those already there. */
export function addStoreSlice<T extends object>(createSlice: SliceCreator<T>): void {
  const slice = createSlice(storeSet, storeGet, storeChanges);
  const clash = Object.keys(slice).find((key) => key in storeGet());
  if (clash) throw new Error(`The store already holds "${clash}".`);
  useAppStore.setState(slice as Partial<AppState>);
}
