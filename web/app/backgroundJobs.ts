// Work that runs beside the frame or the open thesis; the app's wiring module registers it.

/** Starts a background job and returns the function that stops it. */
export type BackgroundJob = () => () => void;

const appJobs: BackgroundJob[] = [];
const thesisJobs: BackgroundJob[] = [];

/**
 * "app" jobs run while the frame is mounted (update check, Telegram inbox); "thesis" jobs
 * while a thesis is open, restarted for each thesis (activity, survey deadlines, translation).
 */
export function registerBackgroundJob(scope: 'app' | 'thesis', start: BackgroundJob): void {
  (scope === 'app' ? appJobs : thesisJobs).push(start);
}

export function startBackgroundJobs(scope: 'app' | 'thesis'): () => void {
  const stops = (scope === 'app' ? appJobs : thesisJobs).map((start) => start());
  return () => stops.forEach((stop) => stop());
}
