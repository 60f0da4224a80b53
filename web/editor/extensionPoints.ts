// Where later subsystems plug into the chapter editor: decoration plugins (proofreading,
// repetitions, read-aloud), listeners of edits (the review log), the banners above the editor, the
// bars under its toolbar, the toolbar's buttons and the image manager's file import.
import type { AnyExtension, Editor } from '@tiptap/core';
import type { ComponentType } from 'react';
import type { Chapter } from '../document/project';

export interface EditorContext {
  /** The language shown in the editor now: the viewed translation, else the primary language. */
  viewLanguage: () => string;
}

export type EditorExtensionFactory = (context: EditorContext) => AnyExtension;

const extensionFactories: EditorExtensionFactory[] = [];

/** Adds an extension to every chapter editor created from now on. */
export function registerEditorExtension(factory: EditorExtensionFactory): void {
  if (!extensionFactories.includes(factory)) extensionFactories.push(factory);
}

export function registeredEditorExtensions(context: EditorContext): AnyExtension[] {
  return extensionFactories.map((make) => make(context));
}

export type EditListener = (chapterId: string, language: string | null) => void;

const editListeners = new Set<EditListener>();

/** Called on every edit of the chapter body, before the commit is scheduled; returns the unsubscribe. */
export function onChapterEdit(listener: EditListener): () => void {
  editListeners.add(listener);
  return () => editListeners.delete(listener);
}

export function reportChapterEdit(chapterId: string, language: string | null): void {
  editListeners.forEach((listener) => listener(chapterId, language));
}

/** A line above the chapter editor, in the order of registration; it shows nothing when it does not apply. */
export type EditorBanner = ComponentType<{ chapter: Chapter }>;

const banners: EditorBanner[] = [];

export function registerEditorBanner(banner: EditorBanner): void {
  if (!banners.includes(banner)) banners.push(banner);
}

export function registeredEditorBanners(): readonly EditorBanner[] {
  return banners;
}

/**
 * A bar between the toolbar and the sheet, hidden in focus mode. `commit` lands the editor's
 * pending edit; a bar that changes what the editor shows calls it first.
 */
export type EditorBar = ComponentType<{ commit: () => void }>;

const bars: EditorBar[] = [];

export function registerEditorBar(bar: EditorBar): void {
  if (!bars.includes(bar)) bars.push(bar);
}

export function registeredEditorBars(): readonly EditorBar[] {
  return bars;
}

/** Adds image files to the image manager and answers the new images (ids and names). */
export type ImageFileImporter = (files: File[]) => Promise<{ id: string; name: string }[]>;

let imageFileImporter: ImageFileImporter | null = null;

export function setImageFileImporter(importer: ImageFileImporter | null): void {
  imageFileImporter = importer;
}

/** The image manager's importer; while there is none, pasted and dropped files stay with the editor. */
export function getImageFileImporter(): ImageFileImporter | null {
  return imageFileImporter;
}

/** A button of the formatting toolbar's assistant group, in the order of registration. */
export type ToolbarButton = ComponentType<{ editor: Editor }>;

const toolbarButtons: ToolbarButton[] = [];

export function registerToolbarButton(button: ToolbarButton): void {
  if (!toolbarButtons.includes(button)) toolbarButtons.push(button);
}

export function registeredToolbarButtons(): readonly ToolbarButton[] {
  return toolbarButtons;
}

/** A group of its own in the formatting toolbar, after the assistant group: the voice buttons and their status. */
export type ToolbarGroup = ComponentType<{ editor: Editor }>;

const toolbarGroups: ToolbarGroup[] = [];

export function registerToolbarGroup(group: ToolbarGroup): void {
  if (!toolbarGroups.includes(group)) toolbarGroups.push(group);
}

export function registeredToolbarGroups(): readonly ToolbarGroup[] {
  return toolbarGroups;
}
