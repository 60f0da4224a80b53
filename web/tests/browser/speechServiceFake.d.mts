// Types of the transcription services' fake, for the unit tests that drive it.
import type { IncomingHttpHeaders } from 'node:http';

export interface SpeechServiceRequest {
  method: string;
  path: string;
  headers: IncomingHttpHeaders;
  bytes: Buffer;
}

export interface SpeechServiceFake {
  url: string;
  requests: { path: string; status: number; json: unknown }[];
  close(): Promise<void>;
}

export function speechServiceAnswer(request: SpeechServiceRequest, texts: Record<number, string>, key?: string): { status: number; json: unknown };
export function startSpeechServiceFake(texts: Record<number, string>, key?: string): Promise<SpeechServiceFake>;
