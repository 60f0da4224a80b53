import { useCallback, useState } from 'react';

export const ZOOM_LEVELS = [0.75, 0.9, 1, 1.1, 1.25, 1.5] as const;
const ZOOM_KEY = 'scriptor.zoom';

function storedZoom(): number {
  const value = Number(localStorage.getItem(ZOOM_KEY));
  return (ZOOM_LEVELS as readonly number[]).includes(value) ? value : 1;
}

/** The editor zoom, read from local storage on mount and written at every change. */
export function useZoom(): [number, (zoom: number) => void] {
  const [zoom, setZoomState] = useState(storedZoom);
  const setZoom = useCallback((value: number) => {
    setZoomState(value);
    localStorage.setItem(ZOOM_KEY, String(value));
  }, []);
  return [zoom, setZoom];
}
