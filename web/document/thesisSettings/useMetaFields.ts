// Text fields of the thesis settings bound to the thesis meta: every keystroke is one store action.
import type { ChangeEvent } from 'react';
import type { ProjectMeta } from '../project';
import { DEFAULT_META } from '../newProject';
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
