// Advice on a spoken answer, in a fixed order; each item is an Italian key with its values,
// translated where it is shown, and says whether it praises or corrects.
import { RATE_BAND, type DeliveryMetrics } from './analysis';
import { i18nMark } from '../../i18n';
import { quoteTerm, type TermCount } from './terms';

export interface DeliveryTip {
  key: string;
  vars?: Record<string, string | number>;
  good: boolean;
}

const percent = (share: number) => Math.round(share * 100);

function termList(counts: readonly TermCount[], uiLanguage: string): string {
  return counts.slice(0, 4).map((c) => `${quoteTerm(c.term, uiLanguage)} ×${c.n}`).join(', ');
}

function rateTip(m: DeliveryMetrics): DeliveryTip | null {
  if (m.words <= 20) return null;
  const [low, high] = RATE_BAND[m.rateUnit];
  const vars = { n: Math.round(m.rate) };
  if (m.rate > high) return { key: i18nMark('Parli in fretta ({n} al minuto): rallenta e lascia respirare i concetti chiave.'), vars, good: false };
  if (m.rate < low) return { key: i18nMark('Il ritmo è lento ({n} al minuto): prepara meglio i passaggi per non cercare le parole.'), vars, good: false };
  return { key: i18nMark('Ritmo adatto a una discussione ({n} al minuto).'), vars, good: true };
}

// Intonation is judged only where it was measured: no pitch is not a monotonous voice.
function intonationTip(m: DeliveryMetrics): DeliveryTip | null {
  if (m.pitchVar === null) return null;
  if (m.pitchVar < 1.6) return { key: i18nMark('Intonazione piuttosto monotona: sottolinea con la voce i passaggi importanti.'), good: false };
  if (m.pitchVar <= 4.5) return { key: i18nMark('Intonazione varia ed espressiva.'), good: true };
  return null;
}

function pausesTip(m: DeliveryMetrics): DeliveryTip | null {
  if (m.longPauses >= 3) return { key: i18nMark('{n} pause lunghe (oltre 2 secondi): ripassa la scaletta dei punti in cui ti sei fermato.'), vars: { n: m.longPauses }, good: false };
  if (m.pauses >= 2 && m.meanPause < 1.5) return { key: i18nMark('Buon uso delle pause.'), good: true };
  return null;
}

export function deliveryTips(m: DeliveryMetrics, uiLanguage: string): DeliveryTip[] {
  const tips: (DeliveryTip | null)[] = [
    rateTip(m),
    m.fillersPerMin >= 3 && m.fillers.length
      ? { key: i18nMark('Molte parole di riempimento ({list}): al loro posto fai una breve pausa silenziosa.'), vars: { list: termList(m.fillers, uiLanguage) }, good: false }
      : null,
    m.hedgesPer100 >= 1.2 && m.hedges.length
      ? { key: i18nMark('Espressioni di incertezza ({list}): afferma i risultati con decisione e indica i limiti in modo esplicito.'), vars: { list: termList(m.hedges, uiLanguage) }, good: false }
      : null,
    m.risingEnds !== null && m.risingEnds > 0.3
      ? { key: i18nMark('Molte frasi finiscono in salita, come domande ({p}%): chiudi le affermazioni abbassando il tono.'), vars: { p: percent(m.risingEnds) }, good: false }
      : null,
    m.fadingEnds > 0.35
      ? { key: i18nMark('La voce cala a fine frase ({p}%): sostieni il volume fino all’ultima parola.'), vars: { p: percent(m.fadingEnds) }, good: false }
      : null,
    intonationTip(m),
    pausesTip(m),
    m.repetitions >= 3 ? { key: i18nMark('Parole ripetute di seguito {n} volte: segno di esitazione.'), vars: { n: m.repetitions }, good: false } : null,
    m.volumeRange < 6 && m.speaking > 20 ? { key: i18nMark('Volume molto uniforme: alza la voce sui concetti chiave.'), good: false } : null,
  ];
  return tips.filter((tip): tip is DeliveryTip => tip !== null);
}
