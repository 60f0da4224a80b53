// Types of the transcription services' fake, for the unit tests that drive it.
import type { IncomingHttpHeaders, RequestListener } from 'node:http';

export interface SpeechServiceRequest {
  method: string;
  path: string;
  headers: IncomingHttpHeaders;
  bytes: Buffer;
}

export interface SpeechServiceFake {
  requests: { path: string; status: number; json: unknown }[];
  handle: RequestListener;
}

export function speechServiceAnswer(request: SpeechServiceRequest, texts: Record<number, string>, key?: string): { status: number; json: unknown };
export function speechServiceFake(texts: Record<number, string>, key?: string): SpeechServiceFake;
