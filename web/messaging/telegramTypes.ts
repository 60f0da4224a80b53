// The records the shell's Telegram commands exchange with the page, and the readers that
// turn whatever arrives (an old or hand-edited settings file, an answer) into them.

export type TgPeerKind = 'self' | 'user' | 'group';

/** A chat to send to: marked id, access hash (0 when none), display name, kind. */
export interface TgPeer {
  id: number;
  auth: number;
  name: string;
  kind: TgPeerKind;
}

export type TgMediaKind = 'photo' | 'image' | 'pdf' | 'audio' | 'video' | 'file' | 'link' | 'other';

export interface TgMedia {
  kind: TgMediaKind;
  name: string | null;
  mime: string | null;
  size: number | null;
  duration: number | null;
  url: string | null;
  title: string | null;
}

/** One message of the user's Saved Messages. */
export interface TgMessage {
  id: number;
  /** Unix seconds. */
  date: number;
  text: string;
  album: number | null;
  media: TgMedia | null;
  forwarded: boolean;
}

const PEER_KINDS: readonly string[] = ['self', 'user', 'group'];
const MEDIA_KINDS: readonly string[] = ['photo', 'image', 'pdf', 'audio', 'video', 'file', 'link', 'other'];

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);
// Access hashes are 64-bit: past 2^53 they arrive rounded, still whole numbers (the shell
// looks the exact hash up by the peer's id).
const isInteger = (value: unknown): value is number => Number.isInteger(value);
const textOrNull = (value: unknown) => (typeof value === 'string' ? value : null);
const numberOrNull = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : null);

function readTgPeer(value: unknown): TgPeer | null {
  if (!isObject(value)) return null;
  const { id, auth, name, kind } = value;
  if (!isInteger(id) || !isInteger(auth) || typeof name !== 'string' || typeof kind !== 'string' || !PEER_KINDS.includes(kind)) return null;
  return { id, auth, name, kind: kind as TgPeerKind };
}

/** The well-formed peers of a list, in order; anything else (or a non-list) is dropped. */
export function readTgPeers(value: unknown): TgPeer[] {
  return Array.isArray(value) ? value.map(readTgPeer).filter((peer): peer is TgPeer => peer !== null) : [];
}

/** The key that tells chats apart: the same id may be a user and, negated, never a group. */
export function peerKey(peer: TgPeer): string {
  return `${peer.kind}:${peer.id}`;
}

function readTgMedia(value: unknown): TgMedia | null {
  if (!isObject(value)) return null;
  // A kind this page does not know is handled as "other": saved, or kept as its text.
  const kind = typeof value.kind === 'string' && MEDIA_KINDS.includes(value.kind) ? (value.kind as TgMediaKind) : 'other';
  return {
    kind,
    name: textOrNull(value.name) || null,
    mime: textOrNull(value.mime) || null,
    size: numberOrNull(value.size),
    duration: numberOrNull(value.duration),
    url: textOrNull(value.url),
    title: textOrNull(value.title),
  };
}

function readTgMessage(value: unknown): TgMessage | null {
  if (!isObject(value) || !isInteger(value.id)) return null;
  return {
    id: value.id,
    date: numberOrNull(value.date) ?? 0,
    text: typeof value.text === 'string' ? value.text : '',
    album: isInteger(value.album) ? value.album : null,
    media: readTgMedia(value.media),
    forwarded: value.forwarded === true,
  };
}

/** The messages of an answer, in its order; entries without an id are dropped. */
export function readTgMessages(value: unknown): TgMessage[] {
  return Array.isArray(value) ? value.map(readTgMessage).filter((message): message is TgMessage => message !== null) : [];
}

/** The recent recipients, then the chats, each chat once at its first place. */
export function mergeRecipients(recent: unknown, chats: TgPeer[]): TgPeer[] {
  const seen = new Set<string>();
  return [...readTgPeers(recent), ...chats].filter((peer) => {
    const key = peerKey(peer);
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}
