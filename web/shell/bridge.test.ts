// @vitest-environment jsdom
// Long texts reach a command whole, however they are cut for the trip, and are let go after.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { invoke, sendAhead, withTextSentOnce } from './bridge';
import { PiecedText } from './piecedText';

const PART = 1 << 21;

/** A shell that keeps staged parts and answers a command with what it was given, texts joined. */
function fakeShell() {
  const staged = new Map<string, string[]>();
  const kept = new Map<string, string[]>();
  const calls: Array<{ name: string; args: Record<string, unknown> }> = [];
  let failing = '';
  window.__SCRIPTOR__ = {
    async invoke(name, args = {}) {
      calls.push({ name, args });
      if (name === failing) throw new Error(`${name} failed`);
      if (name === 'stage_text') {
        staged.set(String(args.id), [...(staged.get(String(args.id)) ?? []), String(args.part)]);
        return null;
      }
      if (name === 'keep_part') {
        kept.set(String(args.key), [...(kept.get(String(args.key)) ?? []), String(args.part)]);
        return null;
      }
      if (name === 'stage_kept') {
        const piece = kept.get(String(args.key));
        if (!piece) throw new Error('kept text not there');
        staged.set(String(args.id), [...(staged.get(String(args.id)) ?? []), ...piece]);
        return null;
      }
      if (name === 'forget_kept') {
        for (const key of args.keys as string[]) kept.delete(key);
        return null;
      }
      if (name === 'drop_staged') {
        staged.delete(String(args.id));
        return null;
      }
      const joined = Object.entries(args).map(([key, value]) => {
        const id = (value as { staged?: string }).staged;
        return [key, id === undefined ? value : (staged.get(id) ?? ['<missing>']).join('')];
      });
      return Object.fromEntries(joined);
    },
    listen: async () => () => {},
  };
  const named = (name: string) => calls.filter((call) => call.name === name);
  return { staged, kept, named, fail: (name: string) => (failing = name) };
}

const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('long texts to the shell', () => {
  let shell: ReturnType<typeof fakeShell>;
  beforeEach(() => {
    shell = fakeShell();
  });
  afterEach(() => {
    delete window.__SCRIPTOR__;
  });

  it.each([
    ['short, sent as it is', 'a'.repeat(100), 0],
    ['just over one part', 'b'.repeat(PART + 1), 2],
    ['with a pair across the cut', `${'c'.repeat(PART - 1)}😀${'d'.repeat(10)}`, 2],
    ['of several parts', 'e'.repeat(3 * PART + 5), 4],
  ])('a text %s arrives whole and is let go', async (_, text, parts) => {
    const answer = await invoke<{ path: string; contents: string }>('write_text_file', { path: '/x', contents: text });
    expect(answer.contents === text).toBe(true);
    expect(answer.path).toBe('/x');
    expect(shell.named('stage_text')).toHaveLength(parts);
    for (const call of shell.named('stage_text')) expect(String(call.args.part).charCodeAt(String(call.args.part).length - 1)).not.toBe(0xd83d);
    await settled();
    expect(shell.staged.size).toBe(0);
  });

  it('leaves the arguments of the shell services as they are', async () => {
    const message = 'm'.repeat(PART + 1);
    const answer = await invoke<{ message: string }>('dialog:message', { message });
    expect(answer.message === message).toBe(true);
    expect(shell.named('stage_text')).toHaveLength(0);
  });

  it('sends a text once for every command given it inside withTextSentOnce', async () => {
    const text = 'f'.repeat(PART + 10);
    const answers = await withTextSentOnce(text, async () => [
      await invoke<{ contents: string }>('autosave_write', { contents: text }),
      await invoke<{ contents: string }>('write_text_file', { path: '/y', contents: text }),
    ]);
    expect(answers.every((answer) => answer.contents === text)).toBe(true);
    expect(shell.named('stage_text')).toHaveLength(2);
    await settled();
    expect(shell.staged.size).toBe(0);
    // Outside it, the text is sent again.
    await invoke('write_text_file', { path: '/y', contents: text });
    expect(shell.named('stage_text')).toHaveLength(4);
  });

  it('keeps the long pieces of a pieced text for the next write and lets go of the ones it no longer has', async () => {
    const image = (c: string) => `{"src":"${c.repeat(PART + 3)}"}`;
    const [a, b, c] = [image('a'), image('b'), image('c')];
    const write = async (pieces: string[]) => {
      const before = shell.named('keep_part').length;
      const answer = await invoke<{ contents: string }>('autosave_write', { contents: new PiecedText(pieces) });
      expect(answer.contents === pieces.join('')).toBe(true);
      return shell.named('keep_part').length - before;
    };
    expect(await write(['{"chapters":"uno",', a, ',', b, '}'])).toBe(4);
    // A change in the text around them: the images stay in the shell; a new one crosses.
    expect(await write(['{"chapters":"uno e due",', a, ',', b, ',', c, '}'])).toBe(2);
    expect(shell.kept.size).toBe(3);
    expect(await write(['{"chapters":"tre",', c, '}'])).toBe(0);
    expect(shell.kept.size).toBe(1);
    // Sent ahead, a piece does not cross with the write that follows.
    const d = image('d');
    await sendAhead(new PiecedText(['{"chapters":"tre",', c, ',', d, '}']));
    expect(await write(['{"chapters":"quattro",', c, ',', d, '}'])).toBe(0);
    expect(shell.kept.size).toBe(2);
    await settled();
    expect(shell.staged.size).toBe(0);
  });

  it('reports a failed trip or command as the command failing, and lets the parts go', async () => {
    shell.fail('write_text_file');
    await expect(invoke('write_text_file', { path: '/z', contents: 'g'.repeat(PART + 1) })).rejects.toThrow('write_text_file failed');
    await settled();
    expect(shell.staged.size).toBe(0);
    shell.fail('stage_text');
    await expect(withTextSentOnce('h'.repeat(PART + 1), () => invoke('autosave_write', { contents: 'h'.repeat(PART + 1) }))).rejects.toThrow(
      'stage_text failed',
    );
  });
});
