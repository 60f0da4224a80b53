import { describe, expect, it } from 'vitest';
import { analyseDelivery, type DeliveryMetrics } from './analysis';
import { framesOf, silence } from './testing';
import { deliveryTips } from './tips';

// A short answer that earns no advice at all: the cases change one figure at a time.
const quiet: DeliveryMetrics = { ...analyseDelivery(framesOf(silence(1)), '', 'it'), pauseShare: 0 };
const tipsFor = (patch: Partial<DeliveryMetrics>, ui = 'it') => deliveryTips({ ...quiet, ...patch }, ui);

describe('deliveryTips', () => {
  it('gives nothing for an answer without measured figures, and no intonation advice without pitch', () => {
    expect(tipsFor({})).toEqual([]);
  });

  it.each([
    [{ words: 40, rate: 200.4 }, 'Parli in fretta ({n} al minuto): rallenta e lascia respirare i concetti chiave.', { n: 200 }, false],
    [{ words: 40, rate: 80 }, 'Il ritmo è lento ({n} al minuto): prepara meglio i passaggi per non cercare le parole.', { n: 80 }, false],
    [{ words: 40, rate: 140 }, 'Ritmo adatto a una discussione ({n} al minuto).', { n: 140 }, true],
    [{ words: 40, rate: 200, rateUnit: 'chars' as const }, 'Ritmo adatto a una discussione ({n} al minuto).', { n: 200 }, true],
    [{ risingEnds: 0.5 }, 'Molte frasi finiscono in salita, come domande ({p}%): chiudi le affermazioni abbassando il tono.', { p: 50 }, false],
    [{ fadingEnds: 0.4 }, 'La voce cala a fine frase ({p}%): sostieni il volume fino all’ultima parola.', { p: 40 }, false],
    [{ pitchVar: 1.2 }, 'Intonazione piuttosto monotona: sottolinea con la voce i passaggi importanti.', undefined, false],
    [{ pitchVar: 3 }, 'Intonazione varia ed espressiva.', undefined, true],
    [{ longPauses: 3, pauses: 4 }, '{n} pause lunghe (oltre 2 secondi): ripassa la scaletta dei punti in cui ti sei fermato.', { n: 3 }, false],
    [{ pauses: 2, meanPause: 0.8 }, 'Buon uso delle pause.', undefined, true],
    [{ repetitions: 3 }, 'Parole ripetute di seguito {n} volte: segno di esitazione.', { n: 3 }, false],
    [{ volumeRange: 4, speaking: 25 }, 'Volume molto uniforme: alza la voce sui concetti chiave.', undefined, false],
  ])('%o gives "%s"', (patch, key, vars, good) => {
    expect(tipsFor(patch)).toEqual([{ key, vars, good }]);
  });

  it.each([
    [{ words: 19, rate: 400 }],
    [{ pitchVar: 6 }],
    [{ risingEnds: 0.3, fadingEnds: 0.35 }],
    [{ pauses: 2, meanPause: 1.5 }],
    [{ volumeRange: 4, speaking: 20 }],
    [{ fillersPerMin: 5, fillers: [] }],
  ])('%o gives none', (patch) => {
    expect(tipsFor(patch)).toEqual([]);
  });

  it('lists the first four terms in the quotation marks of the interface language', () => {
    const fillers = [{ term: 'ehm', n: 5 }, { term: 'cioè', n: 3 }, { term: 'tipo', n: 2 }, { term: 'ecco', n: 1 }, { term: 'allora', n: 1 }];
    expect(tipsFor({ fillersPerMin: 3, fillers }, 'de')[0].vars).toEqual({ list: '„ehm“ ×5, „cioè“ ×3, „tipo“ ×2, „ecco“ ×1' });
    expect(tipsFor({ hedgesPer100: 1.2, hedges: [{ term: 'forse', n: 2 }] }, 'it')[0]).toEqual({
      key: 'Espressioni di incertezza ({list}): afferma i risultati con decisione e indica i limiti in modo esplicito.',
      vars: { list: '«forse» ×2' },
      good: false,
    });
  });

  it('keeps the order of the advice', () => {
    const keys = tipsFor({ words: 40, rate: 300, repetitions: 4, pitchVar: 1, fadingEnds: 0.9 }).map((tip) => tip.key.slice(0, 12));
    expect(keys).toEqual(['Parli in fre', 'La voce cala', 'Intonazione ', 'Parole ripet']);
  });
});
