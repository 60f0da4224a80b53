// Recordings the student picks for transcription: accepted formats, their media types, and
// sources whose bytes are read only when an engine asks for them.
import { fileSize, pickBrowserFiles, readBinaryFile } from '../../document/fileAccess';
import { baseName } from '../../document/fileNames';
import { i18nMark, translate } from '../../i18n';
import { dialogOpen } from '../../shell/bridge';
import { isDesktopApp } from '../../shell/platform';

export const AUDIO_EXTENSIONS = [
  'mp3', 'm4a', 'wav', 'ogg', 'oga', 'opus', 'flac', 'aac', 'webm', 'mp4',
  'm4b', 'mov', 'aif', 'aiff', 'caf', 'amr', 'wma', '3gp', 'mka',
] as const;

const UNKNOWN_TYPE = 'application/octet-stream';

const TYPES: Record<string, string> = {
  mp3: 'audio/mpeg', m4a: 'audio/mp4', m4b: 'audio/mp4', mp4: 'video/mp4', mov: 'video/quicktime',
  wav: 'audio/wav', ogg: 'audio/ogg', oga: 'audio/ogg', opus: 'audio/ogg', flac: 'audio/flac',
  aac: 'audio/aac', webm: 'audio/webm', aif: 'audio/aiff', aiff: 'audio/aiff', caf: 'audio/x-caf',
  amr: 'audio/amr', wma: 'audio/x-ms-wma', '3gp': 'audio/3gpp', mka: 'audio/x-matroska',
};

/** The media type of a file from its name's last extension; a byte stream when unknown. */
export function MIME(fileName: string): string {
  const dot = fileName.lastIndexOf('.');
  const extension = dot < 0 ? '' : fileName.slice(dot + 1).toLowerCase();
  return Object.hasOwn(TYPES, extension) ? TYPES[extension] : UNKNOWN_TYPE;
}

export interface AudioSource {
  name: string;
  /** Absent for a file picked in a plain browser. */
  path?: string;
  /** Bytes; 0 when unknown. */
  size: number;
  mime: string;
  bytes(): Promise<Uint8Array>;
}

const AUDIO_FILTER = { name: i18nMark('Audio'), extensions: [...AUDIO_EXTENSIONS] };

/** The recordings chosen in the file dialog; empty when cancelled. */
export async function pickAudioFiles(): Promise<AudioSource[]> {
  if (!isDesktopApp()) {
    const files = await pickBrowserFiles([AUDIO_FILTER], true, ['audio/*']);
    return files.map((file) => ({
      name: file.name,
      size: file.size,
      mime: file.type || MIME(file.name),
      bytes: async () => new Uint8Array(await file.arrayBuffer()),
    }));
  }
  const answer = await dialogOpen({ multiple: true, filters: [{ ...AUDIO_FILTER, name: translate(AUDIO_FILTER.name) }] });
  const paths = answer === null ? [] : Array.isArray(answer) ? answer : [answer];
  return Promise.all(paths.map(async (path) => {
    // A size the shell cannot tell counts 0: the file may still be readable later.
    const size = await fileSize(path).catch(() => 0);
    return { ...sourceFromPath(path), size };
  }));
}

/** A recording known by its path, read when asked. */
export function sourceFromPath(path: string, name: string = baseName(path)): AudioSource {
  return { name, path, size: 0, mime: MIME(name), bytes: () => readBinaryFile(path) };
}
