import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { base64ToBytes } from '../document/base64';
import { installFakeShell, type ShellCall } from '../language/testing/fakeShell';
import { shareToWhatsApp, whatsappQuery } from './whatsapp';

const DOWNLOADS = '/home/ada/Scaricati';
const docx = { name: 'Tesi.docx', bytes: new Uint8Array([80, 75, 3, 4]) };

let calls: ShellCall[];
let existing: Set<string>;
let failing: Set<string>;

beforeEach(() => {
  existing = new Set();
  failing = new Set(['share_whatsapp']);
  calls = installFakeShell((name, args) => {
    if (failing.has(name) || (name === 'opener:open_url' && failing.has(String(args.url).split(':')[0]))) {
      throw new Error(name === 'share_whatsapp' ? 'unavailable' : 'no handler');
    }
    if (name === 'path:resolve_directory') return DOWNLOADS;
    if (name === 'paths_exist') return (args.paths as string[]).map((path) => existing.has(path));
    if (name === 'write_files_in_dir') return (args.files as [string, string][]).map(([file]) => `${args.dir}/${file}`);
    return null;
  });
});

afterEach(() => vi.unstubAllGlobals());

const called = (name: string) => calls.filter((call) => call.name === name).map((call) => call.args);
const opened = () => called('opener:open_url').map((args) => args.url);

describe('the link query', () => {
  it.each([
    ['Ciao', '?text=Ciao'],
    ['  Ciao  ', '?text=Ciao'],
    ['Tesi & note\nseconda riga', '?text=Tesi%20%26%20note%0Aseconda%20riga'],
    ['   ', ''],
    ['', ''],
  ])('%j → %j', (text, query) => expect(whatsappQuery(text)).toBe(query));
});

describe('handing over to WhatsApp in the desktop shell', () => {
  it('opens the application with only a text', async () => {
    expect(await shareToWhatsApp('Ciao')).toBe('text');
    expect(opened()).toEqual(['whatsapp://send?text=Ciao']);
    expect(called('share_whatsapp')).toEqual([]);
    expect(called('write_files_in_dir')).toEqual([]);
  });

  it('puts the DOCX into Downloads, opens WhatsApp without a query and reveals the file', async () => {
    expect(await shareToWhatsApp('', docx)).toBe('file');
    const [write] = called('write_files_in_dir');
    expect(write.dir).toBe(DOWNLOADS);
    const [[name, base64]] = write.files as [string, string][];
    expect(name).toBe('Tesi.docx');
    expect(base64ToBytes(base64)).toEqual(docx.bytes);
    expect(called('share_whatsapp')).toEqual([{ text: '', path: `${DOWNLOADS}/Tesi.docx` }]);
    expect(opened()).toEqual(['whatsapp://send']);
    expect(called('opener:reveal_item_in_dir')).toEqual([{ path: `${DOWNLOADS}/Tesi.docx` }]);
  });

  it.each([
    ['a free name', [], 'Tesi.docx'],
    ['the student\'s own copy stays', ['Tesi.docx'], 'Tesi (2).docx'],
    ['numbers go on', ['Tesi.docx', 'Tesi (2).docx', 'Tesi (3).docx'], 'Tesi (4).docx'],
  ])('never replaces a file in Downloads: %s', async (_case, taken, expected) => {
    taken.forEach((name) => existing.add(`${DOWNLOADS}/${name}`));
    await shareToWhatsApp('x', docx);
    expect((called('write_files_in_dir')[0].files as [string, string][])[0][0]).toBe(expected);
    expect(called('opener:reveal_item_in_dir')).toEqual([{ path: `${DOWNLOADS}/${expected}` }]);
  });

  it('hands over a file on disk as it is', async () => {
    expect(await shareToWhatsApp('Ecco', { path: '/home/ada/capitolo.pdf' })).toBe('file');
    expect(called('write_files_in_dir')).toEqual([]);
    expect(called('opener:reveal_item_in_dir')).toEqual([{ path: '/home/ada/capitolo.pdf' }]);
  });

  it('answers "shared" when the system passed the file itself', async () => {
    installFakeShell((name) => (name === 'share_whatsapp' ? 'whatsapp' : null));
    expect(await shareToWhatsApp('Ecco', { path: '/home/ada/capitolo.pdf' })).toBe('shared');
  });

  it('takes the web link when the application link fails, and ignores a failed reveal', async () => {
    failing.add('whatsapp');
    failing.add('opener:reveal_item_in_dir');
    expect(await shareToWhatsApp('Ciao', { path: '/home/ada/capitolo.pdf' })).toBe('file');
    expect(opened()).toEqual(['whatsapp://send?text=Ciao', 'https://wa.me/?text=Ciao']);
  });

  it('fails with the shell\'s text when Downloads cannot be written, opening nothing', async () => {
    failing.add('write_files_in_dir');
    await expect(shareToWhatsApp('Ciao', docx)).rejects.toThrow('no handler');
    expect(opened()).toEqual([]);
  });
});

describe('in a plain browser', () => {
  it('writes no file and opens only the web link', async () => {
    const open = vi.fn();
    vi.stubGlobal('window', { open });
    expect(await shareToWhatsApp('Ciao', docx)).toBe('text');
    expect(open).toHaveBeenCalledWith('https://wa.me/?text=Ciao', '_blank', 'noopener');
  });
});
