// The review log's font files, shipped with the application and fetched only when a log is
// exported: they weigh several megabytes, and most sessions never export one.
import regularUrl from '../../assets/fonts/DejaVuSans.ttf?url';
import boldUrl from '../../assets/fonts/DejaVuSans-Bold.ttf?url';
import cjkUrl from '../../assets/fonts/DroidSansFallbackFull.ttf?url';

export type LogFontName = 'regular' | 'bold' | 'cjk';

const URLS: Record<LogFontName, string> = { regular: regularUrl, bold: boldUrl, cjk: cjkUrl };

export async function fetchLogFont(name: LogFontName): Promise<Uint8Array> {
  const response = await fetch(URLS[name]);
  if (!response.ok) throw new Error(`${URLS[name]}: ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}
