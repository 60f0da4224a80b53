// Text fields of the thesis settings bound to the thesis meta and page layout: every keystroke is one store action.
import type { ChangeEvent } from 'react';
import type { PageLayout, ProjectMeta } from '../project';
import { DEFAULT_LAYOUT, DEFAULT_META } from '../newProject';
import { useAppStore } from '../store';

export type TextMetaKey = {
  [K in keyof ProjectMeta]-?: ProjectMeta[K] extends string | undefined ? K : never;
}[keyof ProjectMeta];

type TextControl = HTMLInputElement | HTMLTextAreaElement | HTMLSelectElement;

export interface BoundField {
  value: string;
  onChange: (event: ChangeEvent<TextControl>) => void;
  /** A frozen thesis takes no edits: its fields are shown, not edited. */
  readOnly: boolean;
}

export function useMetaFields() {
  const meta = useAppStore((state) => state.project?.meta) ?? DEFAULT_META;
  const frozen = useAppStore((state) => Boolean(state.project?.frozen));
  const updateMeta = useAppStore((state) => state.updateMeta);
  const bind = (key: TextMetaKey): BoundField => ({
    value: meta[key] ?? '',
    onChange: (event) => updateMeta({ [key]: event.target.value }),
    readOnly: frozen,
  });
  return { meta, updateMeta, bind, frozen };
}

export type TextLayoutKey = {
  [K in keyof PageLayout]-?: PageLayout[K] extends string ? K : never;
}[keyof PageLayout];

/** The same binding for the page layout of the thesis. */
export function useLayoutFields() {
  const layout = useAppStore((state) => state.project?.layout) ?? DEFAULT_LAYOUT;
  const frozen = useAppStore((state) => Boolean(state.project?.frozen));
  const updateLayout = useAppStore((state) => state.updateLayout);
  const bind = (key: TextLayoutKey): BoundField => ({
    value: layout[key],
    onChange: (event) => updateLayout({ [key]: event.target.value }),
    readOnly: frozen,
  });
  return { layout, updateLayout, bind, frozen };
}
