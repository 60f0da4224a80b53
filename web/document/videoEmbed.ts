// Embedded videos: which addresses become a player, and the one host players are loaded from.

/** Players come from the privacy-enhanced host, which sets no cookie before the video is played. */
export const VIDEO_EMBED_ORIGIN = 'https://www.youtube-nocookie.com';

/** Whether an address names YouTube anywhere (including its short-link host). */
export function isYoutubeAddress(address: string): boolean {
  return /youtube|youtu\.be/i.test(address);
}
