import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createProject } from '../../../document/newProject';
import { useAppStore } from '../../../document/store';
import { installFakeShell, type ShellCall } from '../../../language/testing/fakeShell';
import { useTestSettings } from '../../../language/testing/settings';
import { newTranscript } from '../transcriptText';
import { cloudAudioFolder, copyAudioToCloud, isHttpsUrl, NO_CLOUD_FOLDER, NO_ORIGINAL } from './cloud';

let existing: Set<string>;
let calls: ShellCall[];

beforeEach(() => {
  existing = new Set();
  calls = installFakeShell((name, args) => {
    if (name === 'paths_exist') return (args.paths as string[]).map((path) => existing.has(path));
    if (name === 'copy_file') return null;
    throw new Error(`unexpected ${name}`);
  });
  const project = createProject();
  useAppStore.getState().load({ ...project, meta: { ...project.meta, title: 'Tesi sul lavoro', author: 'Ada Rossi' } }, '/tmp/t.scriptor');
  useTestSettings({ backupFolder: '/cloud/Drive/' });
});

afterEach(() => vi.unstubAllGlobals());

const recording = (patch = {}) => ({
  ...newTranscript({ title: 'i', fileName: 'intervista.mp3', sizeBytes: 1, durationSec: 1, language: 'it', engine: 'x', segments: [] }),
  filePath: '/rec/intervista.mp3',
  ...patch,
});
const copies = () => calls.filter((call) => call.name === 'copy_file').map((call) => call.args);
const folder = '/cloud/Drive/Tesi sul lavoro - Ada Rossi/Audio';

describe('copying recordings into the cloud folder', () => {
  it('copies into the thesis folder under Audio', async () => {
    expect(cloudAudioFolder()).toBe(folder);
    expect(await copyAudioToCloud(recording())).toBe(`${folder}/intervista.mp3`);
    expect(copies()).toEqual([{ from: '/rec/intervista.mp3', to: `${folder}/intervista.mp3` }]);
  });

  it.each([
    ['another transcript\'s copy takes the next free number', [''], undefined, 'intervista (2).mp3'],
    ['numbers go on past ten', ['', ...Array.from({ length: 11 }, (_, i) => ` (${i + 2})`)], undefined, 'intervista (13).mp3'],
    ['its own earlier copy is replaced', ['', ' (2)'], `${folder}/intervista (2).mp3`, 'intervista (2).mp3'],
  ])('%s', async (_name, taken, cloudPath, expected) => {
    for (const suffix of taken) existing.add(`${folder}/intervista${suffix}.mp3`);
    expect(await copyAudioToCloud(recording({ cloudPath }))).toBe(`${folder}/${expected}`);
  });

  it.each([
    ['no backup folder', () => useTestSettings({ backupFolder: '' }), recording(), NO_CLOUD_FOLDER],
    ['no thesis', () => useAppStore.getState().close(), recording(), NO_CLOUD_FOLDER],
    ['no recording path', () => undefined, recording({ filePath: undefined }), NO_ORIGINAL],
  ])('refuses with %s', async (_name, arrange, transcript, message) => {
    arrange();
    await expect(copyAudioToCloud(transcript)).rejects.toThrow(message);
    expect(copies()).toEqual([]);
  });
});

describe('links for the appendix', () => {
  it.each([
    ['https://drive.google.com/file/d/1/view', true], ['  https://x.org  ', true], ['http://x.org', false],
    ['javascript:alert(1)', false], ['https://', false], ['drive.google.com/x', false], ['', false],
  ])('%j is an https address: %s', (text, expected) => expect(isHttpsUrl(text)).toBe(expected));
});
