// Thesis files handed over from outside (command line, a second launch): the last one opens.
import { useEffect } from 'react';
import { openThesis } from '../document/thesisFile';
import { invoke, listen } from '../shell/bridge';
import { isDesktopApp } from '../shell/platform';

export const OPEN_FILES_EVENT = 'scriptor://open-files';

let firstTakeDone: () => void = () => {};
/**
 * Settles once the files handed over at launch were taken and the last of them opened. The
 * start screen waits for it rather than read and repair an autosave copy (of many megabytes,
 * maybe) while a thesis opens in its place.
 */
export const launchFilesTaken = new Promise<void>((resolve) => {
  firstTakeDone = resolve;
});

/**
 * Takes the pending files one take at a time. An event that arrives during a take asks
 * for one more take afterwards, so files handed over meanwhile are not left waiting.
 */
export function createOpenFilesTaker(take: () => Promise<string[]>, open: (path: string) => Promise<void>) {
  let busy = false;
  let again = false;
  const run = async (): Promise<void> => {
    if (busy) {
      again = true;
      return;
    }
    busy = true;
    try {
      do {
        again = false;
        try {
          const paths = await take();
          if (paths.length > 0) await open(paths[paths.length - 1]);
        } catch (error) {
          console.error('open-files', error);
        }
      } while (again);
    } finally {
      busy = false;
    }
  };
  return run;
}

export function useOpenFiles(): void {
  useEffect(() => {
    if (!isDesktopApp()) return;
    const takeOpenFiles = createOpenFilesTaker(
      () => invoke<string[]>('take_open_files'),
      (path) => openThesis(path),
    );
    let stop: (() => void) | null = null;
    let unmounted = false;
    void listen(OPEN_FILES_EVENT, () => void takeOpenFiles()).then((unlisten) => {
      if (unmounted) {
        unlisten();
        return;
      }
      stop = unlisten;
      void takeOpenFiles().finally(firstTakeDone);
    }, firstTakeDone);
    return () => {
      unmounted = true;
      stop?.();
    };
  }, []);
}
