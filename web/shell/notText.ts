// The shell's answer when a file read as text is not UTF-8 text.
export const NOT_UTF8_TEXT = 'stream did not contain valid UTF-8';

export const isNotText = (error: unknown): boolean => error instanceof Error && error.message === NOT_UTF8_TEXT;
