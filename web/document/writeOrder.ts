// Whole-file writes of the thesis (explicit saves, autosaves) prepare their data
// asynchronously, so an older write may be ready after a newer one. Each write takes a
// ticket before it reads the project; a write whose ticket is older than the last one
// that reached the same target is dropped instead of putting back stale content.

let issued = 0;
const lastWritten = new Map<string, number>();

export type WriteTicket = number;

export function takeWriteTicket(): WriteTicket {
  issued += 1;
  return issued;
}

/**
 * Claims the target for this ticket right before the write command is sent; false when a
 * newer write already went out. Commands run in the order they are sent, so the newest
 * claimed write is the one that stays on disk.
 */
export function claimWrite(target: string, ticket: WriteTicket): boolean {
  if ((lastWritten.get(target) ?? 0) > ticket) return false;
  lastWritten.set(target, ticket);
  return true;
}
