import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useTestSettings } from '../../language/testing/settings';
import { GOOGLE_ENDPOINTS, GoogleAccessCache } from './account';
import { driveFileName, driveFolderName, findOrCreateFolder, uploadToDrive } from './drive';
import { startGoogleFake, type GoogleFake } from './testing/googleFake';

let fake: GoogleFake;
let recording: string;
const original = { ...GOOGLE_ENDPOINTS };

beforeEach(async () => {
  fake = await startGoogleFake();
  GoogleAccessCache.token = '';
  useTestSettings({ googleClientId: 'c', googleRefreshToken: 'r' });
  recording = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'drive-')), 'intervista.wav');
  fs.writeFileSync(recording, Buffer.from([0, 1, 2, 255]));
});

afterEach(async () => {
  vi.unstubAllGlobals();
  Object.assign(GOOGLE_ENDPOINTS, original);
  await fake.close();
});

const session = (status = 200) => ({ status, headers: { Location: `${fake.server.url}/session/1` }, json: {} });
const folderQueries = () => fake.server.requests.filter((r) => r.method === 'GET' && r.path === '/drive/v3/files').map((r) => r.query.get('q'));

describe('names on Drive', () => {
  it.each([
    ['Tesi: a/b\\c*?"<>|\td', 'Tesi a b c d'],
    ['   ', 'Tesi'],
    ['x'.repeat(200), 'x'.repeat(120)],
  ])('the folder of "%s"', (title, name) => {
    expect(driveFolderName(title)).toBe(name);
  });

  it.each([
    ['Intervista 1', 'rec.WAV', 'Intervista 1.WAV'],
    ['Intervista 1.wav', 'rec.WAV', 'Intervista 1.WAV'],
    ['', 'rec.mp3', 'rec.mp3'],
    ['a/b', 'noext', 'a b'],
    ['', '', 'audio'],
  ])('the file for "%s" and %s', (typed, file, name) => {
    expect(driveFileName(typed, file)).toBe(name);
  });
});

describe('folders', () => {
  it('finds a folder, or creates it under its parent, with the name escaped in the query', async () => {
    fake.drive.set('GET /drive/v3/files', [{ json: { files: [{ id: 'found' }] } }, { json: { files: [] } }]);
    fake.drive.set('POST /drive/v3/files', [{ json: { id: 'made' } }]);
    expect(await findOrCreateFolder('Scriptor')).toBe('found');
    expect(await findOrCreateFolder("O'Brien\\ a/b:c", 'root-id')).toBe('made');
    expect(folderQueries()[1]).toBe(
      "name = 'O\\'Brien\\\\ a/b:c' and mimeType = 'application/vnd.google-apps.folder' and trashed = false and 'root-id' in parents",
    );
    const created = fake.server.requests.find((r) => r.method === 'POST' && r.path === '/drive/v3/files')!;
    expect(created.json()).toEqual({ name: "O'Brien\\ a/b:c", mimeType: 'application/vnd.google-apps.folder', parents: ['root-id'] });
  });
});

describe('uploading', () => {
  const folders = () => {
    fake.drive.set('GET /drive/v3/files', [{ json: { files: [{ id: 'root' }] } }, { json: { files: [{ id: 'thesis' }] } }]);
  };

  it('creates the file in the thesis folder, sends the bytes through the shell and shares it', async () => {
    folders();
    fake.drive.set('POST /upload/drive/v3/files', [session()]);
    fake.drive.set('PUT /session/1', [{ json: { id: 'file-1', name: 'x' } }]);
    fake.drive.set('POST /drive/v3/files/file-1/permissions', [{ json: { id: 'p' } }]);
    fake.drive.set('GET /drive/v3/files/file-1', [{ json: { id: 'file-1', name: 'Intervista.wav', webViewLink: 'https://drive/v' } }]);
    const result = await uploadToDrive({ path: recording, name: 'Intervista.wav', thesisFolder: 'Tesi', mime: 'audio/wav' });
    expect(result).toEqual({ id: 'file-1', name: 'Intervista.wav', url: 'https://drive/v', shared: true });
    const start = fake.server.requests.find((r) => r.path === '/upload/drive/v3/files')!;
    expect(start.query.get('uploadType')).toBe('resumable');
    expect(start.headers['x-upload-content-type']).toBe('audio/wav');
    expect(start.json()).toEqual({ name: 'Intervista.wav', parents: ['thesis'] });
    expect(fake.uploads[0].bytes).toEqual(Buffer.from([0, 1, 2, 255]));
    expect(fake.server.requests.find((r) => r.path.endsWith('/permissions'))!.json()).toEqual({ role: 'reader', type: 'anyone' });
  });

  it('makes a new file when the one to replace is gone, and still answers when sharing is refused', async () => {
    fake.drive.set('PATCH /upload/drive/v3/files/old', [{ status: 404, json: {} }]);
    folders();
    fake.drive.set('POST /upload/drive/v3/files', [session()]);
    fake.drive.set('PUT /session/1', [{ json: { id: 'new' } }]);
    fake.drive.set('POST /drive/v3/files/new/permissions', [{ status: 403, json: { error: { message: 'domain policy' } } }]);
    fake.drive.set('GET /drive/v3/files/new', [{ json: { id: 'new' } }]);
    const result = await uploadToDrive({ path: recording, name: 'r.wav', thesisFolder: 'Tesi', replaceId: 'old' });
    expect(result).toEqual({ id: 'new', name: 'r.wav', url: `${fake.server.url}/file/d/new/view`, shared: false });
    expect(fake.server.requests.find((r) => r.path === '/session/1')!.headers['content-type']).toBe('application/octet-stream');
  });

  it.each([
    ['a session without its address', () => ({ status: 200, json: {} }), [], 'Google Drive (200): {}'],
    ['Drive switched off', () => ({ status: 403, json: { error: { message: 'Drive API is disabled' } } }), [], 'La Google Drive API non è attiva'],
    ['an upload answered without an id', () => session(), [{ status: 200, body: '{"kind":"drive#file"}' }], 'Google Drive (200): {"kind":"drive#file"}'],
    ['an upload refused', () => session(), [{ status: 500, body: 'x'.repeat(300) }], `Google Drive (500): ${'x'.repeat(200)}`],
  ])('fails on %s', async (_name, start, puts, message) => {
    folders();
    fake.drive.set('POST /upload/drive/v3/files', [start()]);
    fake.drive.set('PUT /session/1', puts);
    await expect(uploadToDrive({ path: recording, name: 'r.wav', thesisFolder: 'Tesi' })).rejects.toThrow(message);
    expect(fake.server.requests.some((r) => r.path.endsWith('/permissions'))).toBe(false);
  });
});
