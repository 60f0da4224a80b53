// The voice status strip of the toolbar: dictation while it runs, or with an error while nothing
// is read; else reading aloud when it runs or has an error; else nothing.
import { DictationStatus } from './dictation/DictationStatus';
import { useDictation } from './dictation/ui/dictationStore';
import { ReadAloudStatus } from './reading/ReadAloudStatus';
import { useReadAloud } from './reading/ui/readAloudStore';

export function VoiceStatusBar() {
  const dictating = useDictation((s) => s.active);
  const dictationError = useDictation((s) => s.error !== null);
  const reading = useReadAloud((s) => s.active);
  if (dictating || (dictationError && !reading)) return <DictationStatus />;
  return <ReadAloudStatus />;
}
