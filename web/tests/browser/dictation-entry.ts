// What the dictation window tests run in the page: the microphone test and dictation into a
// chapter editor of their own, with the settings and service addresses the test points at its fakes.
import { createElement } from 'react';
import { createRoot } from 'react-dom/client';
import { Editor } from '@tiptap/core';
import { createProject, newChapter } from '../../document/newProject';
import { DEFAULT_APP_SETTINGS, useAppSettings } from '../../document/settings';
import { useAppStore } from '../../document/store';
import { setActiveEditor } from '../../editor/activeEditor';
import { schemaExtensions } from '../../editor/schema';
import { TRANSCRIPTION_ENDPOINTS } from '../../voice/transcription/endpoints';
import { MicrophoneTest } from '../../voice/settings/MicrophoneTest';

export { startDictation, stopDictation } from '../../voice/dictation/ui/dictation';
export { useDictation } from '../../voice/dictation/ui/dictationStore';

/** Points both recognition services at `address`, with a Groq key the fake accepts. */
export function useSpeechFake(address: string, key: string): void {
  TRANSCRIPTION_ENDPOINTS.groq = address;
  TRANSCRIPTION_ENDPOINTS.openai = address;
  useAppSettings.setState({ settings: { ...DEFAULT_APP_SETTINGS, groqKey: key }, loaded: true });
}

function box(id: string): HTMLElement {
  const element = document.createElement('div');
  element.id = id;
  document.body.prepend(element);
  return element;
}

export function mountMicrophoneTest(): void {
  createRoot(box('voice-test-microphone')).render(createElement(MicrophoneTest));
}

/** An Italian thesis of one chapter holding `text`, open in an editor with the cursor at its end. */
export function openChapter(text: string): Editor {
  const project = createProject({ title: 'Dettato', languages: { primary: 'it', secondary: [] } });
  const content = { type: 'doc', content: [{ type: 'paragraph', content: [{ type: 'text', text }] }] };
  project.chapters = [{ ...newChapter('Uno'), content }];
  useAppStore.getState().load(project, null);
  const editor = new Editor({ element: box('voice-test-editor'), extensions: schemaExtensions, content });
  editor.commands.focus('end');
  setActiveEditor(editor);
  return editor;
}

export function paragraphs(editor: Editor): string[] {
  return editor.state.doc.children.map((block) => block.textContent);
}
