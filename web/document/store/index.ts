// The central store: the open thesis and the view state around it. Every change to the project
// goes through an action here; records are replaced, never mutated.
//
// The store is made of slices, one per concern, each in its own module with its state and
// actions (see slice.ts). A later feature that needs state of its own adds a slice:
//
//   1. write its creator, `export const createQuizSlice: SliceCreator<QuizSlice> = (set, get, changes) => ({ … })`,
//      changing the project only through `changes.mutateProject` and its siblings, so the freeze
//      and the dirty flag hold for it too;
//   2. declare its type into the store's:
//      `declare module '…/document/store' { interface FeatureSlices extends QuizSlice {} }`;
//   3. have the app's wiring module call `addStoreSlice(createQuizSlice)` before anything reads it.
import { create } from 'zustand';
import { createLanguagesSlice, type LanguagesSlice } from './languagesSlice';
import { createRecordsSlice, type RecordsSlice } from './recordsSlice';
import { projectChanges, type GetState, type ProjectChanges, type SetState, type SliceCreator } from './slice';
import { createStatsSlice, type StatsSlice } from './statsSlice';
import { createThesisSlice, type ThesisSlice } from './thesisSlice';
import { createViewSlice, type ViewSlice } from './viewSlice';

export type { SliceCreator } from './slice';
export type { LanguagesSlice } from './languagesSlice';
export type { MeasuredPages } from './statsSlice';
export type { DialogContext, DialogId, PanelId, ToastKind, ToastMessage } from './viewSlice';
export { MAX_SECONDARY_LANGUAGES } from './languagesSlice';
export { FROZEN_WARNING } from './slice';

/** The slices that features add with `addStoreSlice`, merged in by their own declarations. */
export interface FeatureSlices {}

export type AppState = ThesisSlice & RecordsSlice & LanguagesSlice & StatsSlice & ViewSlice & FeatureSlices;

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
