// Times of a recording as the transcripts show them.

const two = (n: number) => String(n).padStart(2, '0');

/** Whole seconds as "mm:ss", or "hh:mm:ss" from one hour on; a negative time is 0. */
export function formatClock(seconds: number): string {
  const total = Math.max(0, Math.floor(Number.isFinite(seconds) ? seconds : 0));
  const hours = Math.floor(total / 3600);
  const rest = `${two(Math.floor((total % 3600) / 60))}:${two(total % 60)}`;
  return hours > 0 ? `${two(hours)}:${rest}` : rest;
}
