// The voice group of the formatting toolbar: read aloud, dictation and their status strip.
import type { Editor } from '@tiptap/core';
import { DictationButton } from './dictation/DictationButton';
import { ReadAloudButton } from './reading/ReadAloudButton';
import { VoiceStatusBar } from './VoiceStatusBar';

export function VoiceToolbar({ editor }: { editor: Editor }) {
  return (
    <>
      <ReadAloudButton editor={editor} />
      <DictationButton />
      <VoiceStatusBar />
    </>
  );
}
