// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createProject } from '../document/newProject';
import { useAppStore } from '../document/store';
import { addImageFile, addImageFiles } from './imageFiles';

// The page's decoder and canvas stand in here for the ones a test environment lacks: bytes
// starting with "bad" do not decode.
vi.mock('../research/images', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../research/images')>()),
  prepareImage: async (bytes: Uint8Array, mime: string) => {
    if (new TextDecoder().decode(bytes).startsWith('bad')) throw new Error('Immagine non leggibile');
    return { src: `data:${mime};base64,AAAA`, width: 40, height: 30, author: 'Anna Rossi' };
  },
}));

const store = () => useAppStore.getState();
const file = (name: string, text: string, type = 'image/png') => new File([text], name, { type });
const frozen = { at: 1, salt: 's'.repeat(32), pinHash: 'h'.repeat(64) };

beforeEach(() => {
  store().load(createProject(), '/tmp/t.scriptor');
  useAppStore.setState({ toast: null });
});

describe('adding image files', () => {
  it('adds the good files of a batch with one bad file, and says so once', async () => {
    const added = await addImageFiles([file('grafico.png', 'ok'), file('rotto.jpg', 'bad', 'image/jpeg'), file('note.txt', 'ok', 'text/plain')]);
    expect(added.map((image) => image.name)).toEqual(['grafico']);
    expect(store().project!.images).toMatchObject([
      { name: 'grafico', width: 40, height: 30, author: 'Anna Rossi', license: 'unknown', licenseVerified: false, sourceUrl: '' },
    ]);
    expect(store().toast).toMatchObject({ text: 'Immagine aggiunta. Indica la licenza nel gestore immagini.', kind: 'warn' });
  });

  it('names a pasted picture without a file name and counts several', async () => {
    const added = await addImageFiles([file('', 'ok'), file('b.png', 'ok')]);
    expect(added.map((image) => image.name)).toEqual(['Immagine incollata', 'b']);
    expect(store().toast?.text).toBe('2 immagini aggiunte. Indica la licenza nel gestore immagini.');
  });

  it('says nothing when no file could be added', async () => {
    expect(await addImageFiles([file('x.png', 'bad')])).toEqual([]);
    expect(store().toast).toBeNull();
  });

  it('fails, and announces nothing as added, when the thesis is frozen', async () => {
    store().load({ ...createProject(), frozen }, '/tmp/t.scriptor');
    await expect(addImageFile('foto.png', new TextEncoder().encode('ok'))).rejects.toThrow(/congelata/);
    expect(await addImageFiles([file('foto.png', 'ok')])).toEqual([]);
    expect(store().project!.images).toEqual([]);
    expect(store().toast?.text).not.toMatch(/aggiunt/);
  });

  it('answers whether a change of an image was taken', async () => {
    const image = await addImageFile('foto.png', new TextEncoder().encode('ok'), undefined, 'https://example.org/foto');
    expect(image.sourceUrl).toBe('https://example.org/foto');
    expect(store().updateImage(image.id, { name: 'Piazza' })).toBe(true);
    store().load({ ...store().project!, frozen }, '/tmp/t.scriptor');
    expect(store().updateImage(image.id, { name: 'Altro' })).toBe(false);
    expect(store().project!.images[0].name).toBe('Piazza');
  });
});
