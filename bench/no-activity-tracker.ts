// Stands in for the activity tracker in the page the tracker benchmark types into without it.
export function startActivityTracker(): () => void {
  return () => {};
}
