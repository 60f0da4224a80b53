import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createProject } from '../../document/newProject';
import { useAppStore } from '../../document/store';
import { usePdfImport } from '../../editor/import/pdfImportRequest';
import { getAppSettings } from '../../document/settings';
import { useTestSettings } from '../../language/testing/settings';
import { prepareImage } from '../../research/images';
import { useJobs } from '../../voice/transcription/ui/jobs';
import { installFakeTelegram, media, message, type FakeTelegram } from '../testing/fakeTelegram';
import type { TgMessage } from '../telegramTypes';
import { INITIAL_TELEGRAM_STATE, loadTelegramInbox, refreshTelegramStatus, useTelegram } from './telegram';
import {
  defaultImportAction, importActions, importAllTelegram, importTelegramMessage, noteText, resourceFields, type ImportAction,
} from './telegramImport';

// The page's decoder and canvas stand in here for the ones a test environment lacks.
vi.mock('../../research/images', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../research/images')>()),
  prepareImage: vi.fn(async (_bytes: Uint8Array, mime: string) => ({ src: `data:${mime};base64,AAAA`, width: 4, height: 3, author: '' })),
}));

const store = () => useAppStore.getState();
const project = () => store().project!;
const inboxIds = () => useTelegram.getState().inbox.map((m) => m.id);

let fake: FakeTelegram;

beforeEach(() => {
  useTestSettings({ telegramAccount: 'Ada', transcribeEngine: 'groq', groqKey: 'gsk_test' });
  useTelegram.setState({ ...INITIAL_TELEGRAM_STATE });
  useJobs.setState({ jobs: [] });
  usePdfImport.setState({ file: null });
  store().load(createProject(), '/tmp/t.scriptor');
  fake = installFakeTelegram();
});

afterEach(() => vi.unstubAllGlobals());

async function inboxOf(saved: TgMessage[]) {
  fake.saved = saved;
  await refreshTelegramStatus();
  await loadTelegramInbox();
}

describe('what a message becomes', () => {
  it.each<[string, TgMessage, ImportAction, ImportAction[]]>([
    ['a text', message(1, { text: 'Rileggere Eco' }), 'note', ['note']],
    ['a text with an address', message(1, { text: 'vedi https://x.it/a' }), 'note', ['note', 'resource']],
    ['a bare https address', message(1, { text: '  https://x.it/a \n' }), 'resource', ['resource', 'note']],
    ['a bare ftp address', message(1, { text: 'ftp://x.it/a' }), 'note', ['note']],
    ['a photo', message(1, { media: media('photo') }), 'image', ['image', 'save']],
    ['an image with a caption', message(1, { text: 'grafico', media: media('image') }), 'image', ['image', 'note', 'save']],
    ['a PDF', message(1, { media: media('pdf') }), 'pdf', ['pdf', 'save']],
    ['a voice message', message(1, { media: media('audio') }), 'transcript', ['transcript', 'save']],
    ['a video', message(1, { media: media('video') }), 'save', ['save']],
    ['a file', message(1, { text: 'slide', media: media('file') }), 'save', ['save', 'note']],
    ['a link preview', message(1, { media: media('link', { url: 'https://x.it', title: 'X' }) }), 'resource', ['resource']],
    ['a preview of an unsafe address', message(1, { text: 'guarda', media: media('link', { url: 'javascript:alert(1)' }) }), 'note', ['note']],
    ['"other" with a text', message(1, { text: 'Roma', media: media('other') }), 'note', ['note']],
    ['"other" without a text', message(1, { media: media('other') }), 'save', ['save']],
  ])('%s', (_case, m, action, actions) => {
    expect(defaultImportAction(m)).toBe(action);
    expect(importActions(m)).toEqual(actions);
  });
});

describe('notes and resources from a message', () => {
  it.each([
    ['a preview with a title', message(1, { text: 'Da leggere #scriptor\nentro lunedì', media: media('link', { url: 'https://x.it/a', title: 'Articolo' }) }),
      { title: 'Articolo', url: 'https://x.it/a', note: 'Da leggere \nentro lunedì' }],
    ['a text with an address', message(1, { text: 'Metodo https://x.it/m spiegato\nseconda riga\n\nterza' }),
      { title: 'Metodo  spiegato', url: 'https://x.it/m', note: 'seconda riga\n\nterza' }],
    ['a bare address', message(1, { text: 'https://x.it/solo' }), { title: 'https://x.it/solo', url: 'https://x.it/solo', note: '' }],
    ['a long first line', message(1, { text: `https://x.it ${'è'.repeat(130)}` }), { title: 'è'.repeat(120), url: 'https://x.it', note: '' }],
  ])('%s', (_case, m, expected) => expect(resourceFields(m)).toEqual(expected));

  it.each([
    ['#SCRIPTOR in capitals, inner spaces kept', ' Capitolo  #SCRIPTOR  due #scriptor ', 'Capitolo    due'],
    ['only the tag', '#Scriptor', ''],
  ])('removes the tag: %s', (_case, text, expected) => expect(noteText(message(1, { text }))).toBe(expected));

  it('takes the preview title, then its address, for a note without text', () => {
    expect(noteText(message(1, { media: media('link', { url: 'https://x.it', title: 'X' }) }))).toBe('X');
    expect(noteText(message(1, { media: media('link', { url: 'https://x.it' }) }))).toBe('https://x.it');
  });
});

describe('importing one message', () => {
  it('puts a note, a resource and an image with its caption into the thesis, and they leave the inbox', async () => {
    const photo = message(3, { text: 'Figura 1 #scriptor', media: media('photo', { mime: 'image/jpeg' }) });
    await inboxOf([message(1, { text: 'idea' }), message(2, { text: 'https://x.it/a' }), photo]);
    expect(await importTelegramMessage(useTelegram.getState().inbox[0], 'note')).toBe(true);
    expect(await importTelegramMessage(useTelegram.getState().inbox[0], 'resource')).toBe(true);
    expect(await importTelegramMessage(photo, 'image')).toBe(true);
    expect(project().notes.map((n) => n.text)).toEqual(['Didascalia di «telegram-foto-3.jpg»: Figura 1', 'idea']);
    expect(project().resources).toMatchObject([{ title: 'https://x.it/a', url: 'https://x.it/a', note: '' }]);
    expect(project().images).toMatchObject([{ name: 'telegram-foto-3', src: 'data:image/jpeg;base64,AAAA' }]);
    expect(inboxIds()).toEqual([]);
  });

  it('hands a PDF to the import dialog with its bytes', async () => {
    const pdf = message(5, { media: media('pdf', { name: 'articolo.pdf', mime: 'application/pdf' }) });
    fake.files.set(5, new TextEncoder().encode('%PDF-1.4'));
    await inboxOf([pdf]);
    expect(await importTelegramMessage(pdf, 'pdf')).toBe(true);
    expect(usePdfImport.getState().file?.name).toBe('articolo.pdf');
    expect(new TextDecoder().decode(usePdfImport.getState().file!.bytes)).toBe('%PDF-1.4');
    expect(store().dialog).toBe('pdfImport');
    expect(inboxIds()).toEqual([]);
  });

  it('queues a voice message in the thesis language', async () => {
    const voice = message(6, { media: media('audio', { mime: 'audio/ogg', size: 2048 }) });
    await inboxOf([voice]);
    store().load({ ...project(), meta: { ...project().meta, languages: { primary: 'en', secondary: [] } } }, '/tmp/t.scriptor');
    expect(await importTelegramMessage(voice, 'transcript')).toBe(true);
    expect(useJobs.getState().jobs).toMatchObject([{ lang: 'en', engine: 'groq', src: { name: 'telegram-allegato-6.bin', size: 2048 } }]);
    expect(store().toast?.text).toBe('«telegram-allegato-6.bin» è in coda per la sbobinatura.');
  });

  it('keeps a voice message in the inbox when transcription is not ready', async () => {
    useTestSettings({ telegramAccount: 'Ada', transcribeEngine: 'groq', groqKey: '' });
    const voice = message(6, { media: media('audio') });
    await inboxOf([voice]);
    expect(await importTelegramMessage(voice, 'transcript')).toBe(false);
    expect(inboxIds()).toEqual([6]);
    expect(useJobs.getState().jobs).toEqual([]);
    expect(store().toast).toMatchObject({ kind: 'warn', text: expect.stringMatching(/^Audio scaricato, ma la trascrizione non è pronta: Serve una chiave Groq/) });
    expect(store().dialog).toBe('transcripts');
  });

  it('copies a file where the user chooses, and keeps it waiting when the dialog is cancelled', async () => {
    const video = message(7, { media: media('video', { name: 'lezione.mp4' }) });
    await inboxOf([video]);
    expect(await importTelegramMessage(video, 'save')).toBe(false);
    expect(inboxIds()).toEqual([7]);
    fake.saveTo = '/home/ada/lezione.mp4';
    expect(await importTelegramMessage(video, 'save')).toBe(true);
    expect(fake.calls.find((c) => c.name === 'dialog:save')?.args).toEqual({ defaultPath: 'lezione.mp4' });
    expect(fake.calls.find((c) => c.name === 'copy_file')?.args).toEqual({ from: expect.stringMatching(/\/7\/lezione\.mp4$/), to: '/home/ada/lezione.mp4' });
    expect(inboxIds()).toEqual([]);
  });

  it.each([
    ['no thesis is open', () => store().close(), 'Apri una tesi per importare i messaggi.'],
    ['the download fails', () => fake.failing.set('tg_download', 'FLOOD_WAIT_75'), 'FLOOD_WAIT_75'],
  ])('leaves the message waiting when %s', async (_case, arrange, error) => {
    const photo = message(8, { media: media('photo') });
    await inboxOf([photo]);
    arrange();
    await expect(importTelegramMessage(photo, 'image')).rejects.toThrow(error);
    expect(inboxIds()).toEqual([8]);
  });
});

describe('importing everything', () => {
  it('imports a note and leaves a PDF and a video to the user', async () => {
    await inboxOf([message(1, { text: 'idea' }), message(2, { media: media('pdf') }), message(3, { media: media('video') })]);
    expect(await importAllTelegram()).toEqual({ ok: 1, skipped: 2, warning: null });
    expect(inboxIds()).toEqual([2, 3]);
    expect(store().dialog).toBe(null);
  });

  it('keeps voice messages waiting with one warning when transcription is not ready, and opens no dialog', async () => {
    useTestSettings({ telegramAccount: 'Ada', transcribeEngine: 'groq', groqKey: '' });
    await inboxOf([message(1, { media: media('audio') }), message(2, { text: 'idea' }), message(3, { media: media('audio') })]);
    const result = await importAllTelegram();
    expect(result).toMatchObject({ ok: 1, skipped: 2, warning: expect.stringMatching(/^Audio scaricato/) });
    expect(inboxIds()).toEqual([1, 3]);
    expect(store().dialog).toBe(null);
  });

  it('imports a long mixed run whole: each picture with its own bytes, the inbox emptied, the mark past the last', async () => {
    const kinds = ['note', 'photo', 'link', 'photo', 'photo', 'note', 'link', 'photo'];
    const saved = Array.from({ length: 24 }, (_, i) => {
      const id = i + 1;
      const kind = kinds[i % kinds.length];
      if (kind === 'photo') fake.files.set(id, new Uint8Array([0xff, 0xd8, id]));
      return kind === 'photo' ? message(id, { media: media('photo', { mime: 'image/jpeg' }) })
        : message(id, { text: kind === 'link' ? `https://x.it/${id}` : `idea ${id}` });
    });
    await inboxOf(saved);
    vi.mocked(prepareImage).mockClear();
    expect(await importAllTelegram()).toEqual({ ok: 24, skipped: 0, warning: null });
    const photoIds = saved.filter((m) => m.media).map((m) => m.id);
    expect(vi.mocked(prepareImage).mock.calls.map(([bytes]) => [...bytes])).toEqual(photoIds.map((id) => [0xff, 0xd8, id]));
    expect(project().images.map((image) => image.name).reverse()).toEqual(photoIds.map((id) => `telegram-foto-${id}`));
    expect([project().notes.length, project().resources.length]).toEqual([6, 6]);
    expect(inboxIds()).toEqual([]);
    expect(getAppSettings()).toMatchObject({ telegramFrom: 24, telegramDone: [] });
  });

  it('counts a failed import as skipped and says why', async () => {
    await inboxOf([message(1, { media: media('photo') }), message(2, { text: 'idea' })]);
    fake.failing.set('tg_download', 'Connection reset');
    expect(await importAllTelegram()).toEqual({ ok: 1, skipped: 1, warning: null });
    expect(useTelegram.getState().error).toBe('Telegram non risponde: controlla la connessione.');
    expect(inboxIds()).toEqual([1]);
  });
});
