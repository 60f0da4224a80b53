// The voice status strip of the toolbar: dictation while it runs or has an error and nothing is
// read, else reading aloud when it runs or has an error, else nothing.
import { ReadAloudStatus } from './reading/ReadAloudStatus';

export function VoiceStatusBar() {
  return <ReadAloudStatus />;
}
