// The tab "Correttore e assistente", shown in the thesis settings and in the application's.
import { DictionariesPanel } from './spelling/DictionariesPanel';

export function WritingSettings() {
  return (
    <div className="writing-settings">
      <DictionariesPanel />
    </div>
  );
}
