// Test doubles for the desktop shell: a bridge that records every command, and one
// that carries the HTTP proxy commands to real servers with Node's own fetch.
import { vi } from 'vitest';

export interface ShellCall {
  name: string;
  args: Record<string, unknown>;
}

export type CommandHandler = (name: string, args: Record<string, unknown>) => unknown;

/** Makes the page believe it runs in the desktop shell; returns the recorded calls. */
export function installFakeShell(handler: CommandHandler): ShellCall[] {
  const calls: ShellCall[] = [];
  vi.stubGlobal('window', {
    ...(typeof window === 'undefined' ? {} : window),
    fetch: globalThis.fetch,
    __SCRIPTOR__: {
      invoke: async (name: string, args: Record<string, unknown> = {}) => {
        calls.push({ name, args });
        return handler(name, args);
      },
      listen: async () => () => undefined,
    },
  });
  return calls;
}

/** A plain browser page: no shell, the page's fetch only. */
export function installPlainBrowser(): void {
  vi.stubGlobal('window', { fetch: globalThis.fetch });
}

async function proxy(args: Record<string, unknown>) {
  const headers = (args.headers as [string, string][] | undefined) ?? [];
  const body = args.body ?? (args.bodyBase64 == null ? undefined : Buffer.from(String(args.bodyBase64), 'base64'));
  return globalThis.fetch(String(args.url), {
    method: String(args.method ?? 'GET'),
    headers,
    body: body == null ? undefined : (body as BodyInit),
  });
}

/**
 * The shell's HTTP proxy, carried out by Node: for clients tested against loopback
 * fakes. Other commands go to `others`, if given.
 */
export function installProxyShell(others?: CommandHandler): ShellCall[] {
  // Long arguments (big bodies) reach the shell in parts first, as in the real bridge.
  const staged = new Map<string, string>();
  const unstaged = (args: Record<string, unknown>) => Object.fromEntries(Object.entries(args).map(([key, value]) => {
    const id = (value as { staged?: unknown } | null)?.staged;
    return [key, typeof id === 'string' ? staged.get(id) : value];
  }));
  return installFakeShell(async (name, stagedArgs) => {
    if (name === 'stage_text') {
      const id = String(stagedArgs.id);
      staged.set(id, (staged.get(id) ?? '') + String(stagedArgs.part));
      return null;
    }
    if (name === 'drop_staged') return staged.delete(String(stagedArgs.id)) && null;
    const args = unstaged(stagedArgs);
    if (others && !['http_request', 'http_binary', 'fetch_url'].includes(name)) return others(name, args);
    if (name === 'http_request') {
      const response = await proxy(args);
      return { status: response.status, body: await response.text(), location: response.headers.get('location') };
    }
    const response = await proxy(args);
    const body = Buffer.from(await response.arrayBuffer());
    if (name === 'fetch_url' && typeof args.maxBytes === 'number' && body.length > args.maxBytes) throw new Error('answer too large');
    const base64 = body.toString('base64');
    const contentType = response.headers.get('content-type') ?? 'application/octet-stream';
    if (name === 'http_binary') return { status: response.status, content_type: contentType, base64 };
    if (name === 'fetch_url') {
      if (!response.ok) throw new Error(`HTTP ${response.status}`);
      return { content_type: contentType, base64 };
    }
    throw new Error(`Command ${name} not found`);
  });
}
