// Features of other subsystems that the frame's shortcuts and start screen reach. Each
// feature registers itself when its module loads; until then the key or card does nothing.

export interface FrameFeatures {
  /** Read-aloud or dictation is running. */
  speechActive: () => boolean;
  /** Stops read-aloud and dictation. */
  stopSpeech: () => void;
  /** Stops read-aloud when it runs, else reads the selection or the chapter aloud. */
  toggleReadAloud: () => void;
  toggleDictation: () => void;
  /** Imports a document (Word, PDF, Markdown…) as a new thesis written in the given font. */
  importDocument: (font: string) => void;
}

const features: Partial<FrameFeatures> = {};

export function registerFrameFeatures(added: Partial<FrameFeatures>): void {
  Object.assign(features, added);
}

export function frameFeature<K extends keyof FrameFeatures>(name: K): FrameFeatures[K] | undefined {
  return features[name];
}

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
