// @vitest-environment jsdom
import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { analyseDelivery } from './analysis';
import { DeliveryReport } from './DeliveryReport';
import { framesOf, sentence, silence } from './testing';

const parse = (markup: string) => {
  const host = document.createElement('div');
  host.innerHTML = markup;
  return host;
};

const talk = analyseDelivery(
  framesOf(sentence(3), silence(2.5), { seconds: 3, f0: (i) => (i % 2 ? 170 : 240) }, silence(0.8), sentence(3)),
  'Allora, ehm, la ricerca mostra forse un risultato chiaro sulle città italiane e sulla loro crescita negli ultimi anni.',
  'it',
);

describe('DeliveryReport', () => {
  it('shows the gauge, the figures, the curves broken where nothing was said, and the advice', () => {
    const host = parse(renderToStaticMarkup(<DeliveryReport metrics={talk} />));
    const gauge = host.querySelector('[role="meter"]')!;
    expect(gauge.getAttribute('aria-valuenow')).toBe(String(talk.uncertainty));
    expect(host.querySelector('.delivery-gauge p')!.textContent).toMatch(/^Incertezza: \d+\/100 · (Sicuro|Abbastanza sicuro|Qualche incertezza|Molto incerto)$/);
    const figures = [...host.querySelectorAll('.delivery-figures li')].map((li) => li.textContent);
    expect(figures).toContain('1 pause lunghe (oltre 2 secondi)');
    expect(figures.some((f) => /^\d+ parole al minuto$/.test(f!))).toBe(true);
    expect(figures.some((f) => /^\d+,\d variazione dell’intonazione \(semitoni\)$/.test(f!))).toBe(true);
    expect(host.querySelector('svg')!.getAttribute('aria-label')).toBe('Volume e intonazione nel tempo');
    const volume = host.querySelector('.delivery-volume')!.getAttribute('d')!;
    expect(volume.match(/M/g)).toHaveLength(3);
    expect(host.querySelector('figcaption')!.textContent).toBe('VolumeIntonazione0:12');
    const good = [...host.querySelectorAll('.delivery-tips li.good')].map((li) => li.textContent);
    expect(good).toContain('Intonazione varia ed espressiva.');
  });

  it('leaves out the curves when compact, and figures not measured', () => {
    const silent = analyseDelivery(framesOf(silence(5)), '', 'it');
    const host = parse(renderToStaticMarkup(<DeliveryReport metrics={silent} compact />));
    expect(host.querySelector('svg')).toBeNull();
    const figures = [...host.querySelectorAll('.delivery-figures li')].map((li) => li.textContent);
    expect(figures.join(' | ')).toBe('0 parole al minuto | 0 pause | 0 pause lunghe (oltre 2 secondi) | 0,0 riempitivi al minuto | 0,0 espressioni di incertezza ogni 100 parole');
    expect(host.textContent).not.toMatch(/NaN|Infinity/);
  });
});
