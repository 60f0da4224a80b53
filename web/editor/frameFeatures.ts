// Features of other subsystems that the frame's shortcuts, start screen and editor bars reach.
// The app's wiring module registers them; until then the key or card does nothing.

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
