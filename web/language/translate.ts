// Turns segments in one language into the same segments in another: the chosen or
// first usable machine engine, an optional AI reviser, the AI as the last resort, and
// a memory of everything translated while the page lives.
import type { TranslationSettings } from '../document/project';
import { i18nMark, translate } from '../i18n';
import { resolveAiProvider, aiConfigured, type AiProvider } from './ai';
import { aiTranslateSegments, type Candidate } from './aiTranslator';
import { myMemoryBlockedUntil, TRANSLATION_ENGINES, type TranslationEngine } from './engines';
import { toTranslationError, TranslationError } from './translationError';

/** The thesis's choice of engine ("auto", an engine id or "ai"), reviser and combining. */
export type TranslationChoice = Pick<TranslationSettings, 'engine' | 'reviser' | 'combine'>;

export interface TranslationResult {
  texts: string[];
  engine: string;
}

const translationMemory = new Map<string, string>();

const aiLabel = (provider: AiProvider) => (provider === 'claude' ? 'Claude' : translate('IA'));

function candidateEngines(choice: string): TranslationEngine[] {
  const chosen = TRANSLATION_ENGINES.find((engine) => engine.id === choice);
  return chosen ? [chosen, ...TRANSLATION_ENGINES.filter((engine) => engine !== chosen)] : [...TRANSLATION_ENGINES];
}

async function usableEngines(choice: string, from: string, to: string): Promise<TranslationEngine[]> {
  const kept: TranslationEngine[] = [];
  for (const engine of candidateEngines(choice)) {
    if (engine.available() && (await engine.supports(from, to))) kept.push(engine);
  }
  return kept;
}

export async function translateSegments(
  segments: string[],
  from: string,
  to: string,
  settings: TranslationChoice,
): Promise<TranslationResult> {
  if (!segments.length) return { texts: [], engine: '' };
  const prefix = `${settings.engine}|${settings.reviser}|${settings.combine}|${from}|${to}|`;
  const remembered = segments.map((segment) => translationMemory.get(prefix + segment));
  if (remembered.every((text) => text !== undefined)) return { texts: remembered as string[], engine: 'memoria' };

  const remember = (result: TranslationResult) => {
    segments.forEach((segment, i) => translationMemory.set(prefix + segment, result.texts[i]));
    return result;
  };
  const reviser = settings.reviser !== 'off' && aiConfigured(settings.reviser) ? (settings.reviser as AiProvider) : null;
  const fallbackAi = reviser ?? resolveAiProvider('auto');
  const translateWithAi = async (provider: AiProvider) =>
    remember({ texts: await aiTranslateSegments(provider, segments, from, to), engine: aiLabel(provider) });

  if (settings.engine === 'ai') {
    if (!fallbackAi) throw new Error(i18nMark('Nessuna IA configurata: aggiungi la chiave nelle impostazioni'));
    return translateWithAi(fallbackAi);
  }

  const engines = await usableEngines(settings.engine, from, to);
  let lastError: TranslationError | null = null;
  for (const engine of engines) {
    let texts: string[];
    try {
      texts = await engine.translate(segments, from, to);
    } catch (error) {
      lastError = toTranslationError(error);
      continue;
    }
    const machine: TranslationResult = { texts, engine: engine.label };
    if (!reviser) return remember(machine);
    return remember(await revise(reviser, machine, engines, engine, segments, from, to, settings.combine));
  }

  if (fallbackAi) {
    try {
      return await translateWithAi(fallbackAi);
    } catch (error) {
      lastError = toTranslationError(error);
    }
  }
  if (lastError) throw lastError;
  const blockedUntil = myMemoryBlockedUntil();
  if (Date.now() < blockedUntil) throw new TranslationError(i18nMark('Limite giornaliero di MyMemory raggiunto'), 'quota', blockedUntil);
  throw new TranslationError(i18nMark('Nessun motore di traduzione disponibile'), 'nokey');
}

// The AI rewrites the winner's result, with a second engine's result beside it when
// combining; if the AI fails, the machine result stands.
async function revise(
  reviser: AiProvider,
  machine: TranslationResult,
  engines: TranslationEngine[],
  winner: TranslationEngine,
  segments: string[],
  from: string,
  to: string,
  combine: boolean,
): Promise<TranslationResult> {
  const candidates: Candidate[] = [{ label: machine.engine, texts: machine.texts }];
  const second = combine ? engines.find((engine) => engine !== winner) : undefined;
  if (second) {
    try {
      candidates.push({ label: second.label, texts: await second.translate(segments, from, to) });
    } catch {
      // one candidate is enough
    }
  }
  try {
    const texts = await aiTranslateSegments(reviser, segments, from, to, candidates);
    return { texts, engine: `${candidates.map((c) => c.label).join(' + ')} → ${aiLabel(reviser)}` };
  } catch {
    return machine;
  }
}

const TEST_SEGMENT = 'La tesi analizza la <i>mobilità dolce</i> nelle città italiane<x id="0"/>.';

/** Translates one fixed Italian sentence to English with the named engine or AI. */
export async function testTranslationEngine(engineId: string): Promise<string> {
  if (engineId === 'claude' || engineId === 'openai') {
    return (await aiTranslateSegments(engineId, [TEST_SEGMENT], 'it', 'en'))[0];
  }
  const engine = TRANSLATION_ENGINES.find((candidate) => candidate.id === engineId);
  if (!engine) throw new Error(i18nMark('Motore sconosciuto'));
  return (await engine.translate([TEST_SEGMENT], 'it', 'en'))[0];
}
