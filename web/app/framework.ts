// The page side of the desktop shell: commands, events and the shell's own services.
// Everything here is available only inside the desktop window (see isDesktopApp).

export type EventHandler = (payload: unknown) => void;

interface ShellBridge {
  invoke(name: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: EventHandler): Promise<() => void>;
}

declare global {
  interface Window {
    __SCRIPTOR__?: ShellBridge;
  }
}

function bridge(): ShellBridge {
  const shell = typeof window === 'undefined' ? undefined : window.__SCRIPTOR__;
  if (!shell) throw new Error('desktop shell not available');
  return shell;
}

export function hasShell(): boolean {
  return typeof window !== 'undefined' && window.__SCRIPTOR__ !== undefined;
}

/** Calls a native command; rejects with the command's plain error text. */
export async function invoke<T = unknown>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return (await bridge().invoke(name, args)) as T;
  } catch (e) {
    throw new Error(e instanceof Error ? e.message : String(e));
  }
}

/** Subscribes to a shell event; resolves to the function that ends the subscription. */
export function listen(event: string, handler: EventHandler): Promise<() => void> {
  return bridge().listen(event, handler);
}
