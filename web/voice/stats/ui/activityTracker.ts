// Measures the time the student actually writes: a tick every 15 s books 15 s of activity while
// there was input in the last minute and the window is shown and focused.
import { useAppStore } from '../../../document/store';
import { shownLanguage } from '../../../document/translations';

const TICK_MS = 15_000;
const IDLE_AFTER_MS = 60_000;
const INPUT_EVENTS = ['keydown', 'paste', 'drop'] as const;

export function startActivityTracker(): () => void {
  let lastInputAt = Number.NEGATIVE_INFINITY;
  const noteInput = () => {
    lastInputAt = Date.now();
  };
  const options: AddEventListenerOptions = { capture: true, passive: true };
  for (const type of INPUT_EVENTS) window.addEventListener(type, noteInput, options);

  const timer = window.setInterval(() => {
    const state = useAppStore.getState();
    if (!state.project || Date.now() - lastInputAt >= IDLE_AFTER_MS) return;
    if (document.hidden || !document.hasFocus()) return;
    const language = shownLanguage(state.project, state.viewLang);
    if (language) state.recordLangActivity(language, { s: TICK_MS / 1000 });
    else state.recordActiveTime(TICK_MS / 1000);
  }, TICK_MS);

  return () => {
    for (const type of INPUT_EVENTS) window.removeEventListener(type, noteInput, options);
    window.clearInterval(timer);
  };
}
