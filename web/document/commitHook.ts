// The editor keeps the last keystrokes of a chapter to itself for a moment. Whatever reads the
// project for output (saving, exporting) first asks for them through this hook, which the app
// connects to the mounted editor.

let commitPending: (() => void) | null = null;

export function setCommitHook(commit: (() => void) | null): void {
  commitPending = commit;
}

/** Passes the editor's pending edit to the store at once. */
export function commitPendingEdits(): void {
  commitPending?.();
}
