// Types of the LanguageTool fake, for the unit tests that drive it.
import type { IncomingHttpHeaders } from 'node:http';

export interface LanguageToolFake {
  url: string;
  forms: { form: URLSearchParams; headers: IncomingHttpHeaders }[];
  queue(reply: { status?: number; body?: string; contentType?: string }): void;
  close(): Promise<void>;
}

export const FIXED_RULES: { phrase: string; id: string; issueType: string; category: string; replacements: string[] }[];
export function languageToolAnswer(text: string, language: string): { matches: unknown[] };
export function startLanguageToolFake(): Promise<LanguageToolFake>;
