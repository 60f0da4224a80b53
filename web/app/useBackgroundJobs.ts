// Starts and stops the application-wide and per-thesis background work of other subsystems.
import { useEffect } from 'react';
import { useAppStore } from '../document/store';
import { frameFeature } from '../editor/frameFeatures';
import { startBackgroundJobs } from './backgroundJobs';

export function useBackgroundJobs(): void {
  const projectId = useAppStore((state) => state.project?.id ?? null);

  useEffect(() => startBackgroundJobs('app'), []);

  useEffect(() => {
    if (projectId === null) {
      // Nothing to read aloud or dictate into without a thesis.
      frameFeature('stopSpeech')?.();
      return;
    }
    return startBackgroundJobs('thesis');
  }, [projectId]);
}
