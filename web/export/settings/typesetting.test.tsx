// @vitest-environment jsdom
import fs from 'node:fs';
import { act, type ReactElement } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { FONTS } from '../../document/fonts';
import { createProject } from '../../document/newProject';
import type { PageLayout, ProjectMeta } from '../../document/project';
import { useAppStore } from '../../document/store';
import { typeInto } from '../../document/testing/typeInto';
import { PAPER_PRESETS, recentPaperColors } from '../paper';
import { ColorPicker } from './ColorPicker';
import { DedicationSettingsTab } from './DedicationSettingsTab';
import { GoalsSettingsTab } from './GoalsSettingsTab';
import { HeadersSettingsTab } from './HeadersSettingsTab';
import { PageSettingsTab } from './PageSettingsTab';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let host: HTMLElement;

const show = (element: ReactElement) => act(() => root.render(element));
const store = () => useAppStore.getState();
const layout = () => store().project!.layout;
const meta = () => store().project!.meta;
const byLabel = <T extends Element = HTMLInputElement>(label: string) => host.querySelector<T & Element>(`[aria-label="${label}"]`)!;
const button = (text: string) =>
  Array.from(host.querySelectorAll('button')).find((b) => b.textContent === text || b.getAttribute('aria-label') === text)!;
const field = <T extends Element = HTMLInputElement>(label: string) =>
  Array.from(host.querySelectorAll('label')).find((l) => l.textContent?.startsWith(label))!.querySelector<T & Element>('input, select, textarea')!;
const click = (element: HTMLElement) => act(() => element.click());
const leave = (element: HTMLElement) =>
  act(() => {
    element.focus();
    element.blur();
  });

function openThesis(patch: { layout?: Partial<PageLayout>; meta?: Partial<ProjectMeta>; frozen?: boolean } = {}) {
  const project = createProject();
  store().load(
    {
      ...project,
      layout: { ...project.layout, ...patch.layout },
      meta: { ...project.meta, ...patch.meta },
      ...(patch.frozen ? { frozen: { at: 1, salt: '0'.repeat(32), pinHash: '0'.repeat(64) } } : {}),
    },
    null,
  );
}

beforeEach(() => {
  localStorage.clear();
  host = document.body.appendChild(document.createElement('div'));
  root = createRoot(host);
  openThesis();
});

afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

describe('colour picker', () => {
  let reported: string[];
  const picker = (value = '#FBF7EC') => show(<ColorPicker value={value} onChange={(c) => reported.push(c)} presets={PAPER_PRESETS} />);
  const hexField = () => byLabel('Codice esadecimale');
  const recentSwatches = () =>
    Array.from(host.querySelectorAll('.color-swatches'))
      .find((row) => row.textContent?.startsWith('Recenti'))
      ?.querySelectorAll('button');
  const recentShown = () => Array.from(recentSwatches() ?? [], (b) => b.getAttribute('aria-label'));

  beforeEach(() => {
    reported = [];
  });

  it('applies a hex code once six digits are typed, upper-cased and stripped of other characters', () => {
    picker();
    typeInto(hexField(), 'a1b');
    expect(reported).toEqual([]);
    expect(hexField().value).toBe('A1B');
    typeInto(hexField(), 'a1b2-c3');
    expect(reported).toEqual(['#A1B2C3']);
    expect(hexField().value).toBe('A1B2C3');
    leave(hexField());
    expect(recentPaperColors()).toEqual(['#A1B2C3']);
  });

  it('records presets as recent, newest first and once, but not a recent colour chosen again', () => {
    picker();
    click(button('Seppia'));
    click(button('Foglio scuro'));
    click(button('Seppia'));
    expect(reported).toEqual(['#F4E8D0', '#1E2128', '#F4E8D0']);
    expect(recentShown()).toEqual(['#F4E8D0', '#1E2128']);
    expect(button('Seppia').getAttribute('aria-pressed')).toBe('true');
    click(recentSwatches()![1]);
    expect(reported.at(-1)).toBe('#1E2128');
    expect(recentShown()).toEqual(['#F4E8D0', '#1E2128']);
  });

  it.each([
    { name: 'Rosso', typed: '300', color: '#FFF7EC' },
    { name: 'Verde', typed: '', color: '#FB00EC' },
    { name: 'Luminosità', typed: '0', color: '#000000' },
    { name: 'Tinta', typed: '360', shown: '360', color: '#FBECEC' },
  ])('clamps the number field $name typed as "$typed"', ({ name, typed, shown, color }) => {
    picker();
    const input = host.querySelector<HTMLInputElement>(`input[type="number"][aria-label="${name}"]`)!;
    typeInto(input, typed);
    expect(reported.at(-1)).toBe(color);
    if (shown) expect(input.value).toBe(shown);
  });

  it('goes back to the starting colour and follows a colour set from outside', () => {
    picker('#1E2128');
    click(button('Crema'));
    click(host.querySelector<HTMLButtonElement>('.color-compare-start')!);
    expect(reported).toEqual(['#FDFBF0', '#1E2128']);
    picker('#EEF2EA');
    expect(hexField().value).toBe('EEF2EA');
  });

  it('moves saturation and brightness with the arrow keys, by ten with Shift', () => {
    picker('#FF0000');
    const area = byLabel<HTMLElement>('Saturazione e luminosità');
    act(() => void area.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowLeft', shiftKey: true, bubbles: true })));
    act(() => void area.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true })));
    expect(area.getAttribute('aria-valuetext')).toBe('saturazione 90%, luminosità 99%');
    act(() => void area.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowUp', shiftKey: true, bubbles: true })));
    expect(area.getAttribute('aria-valuetext')).toBe('saturazione 90%, luminosità 100%');
  });

  it('starts from white when the given value is not a colour', () => {
    picker('crema');
    expect(hexField().value).toBe('FFFFFF');
  });
});

describe('paper colour box', () => {
  it('turns the sheet dark with light text when "Foglio scuro" is chosen', () => {
    show(<PageSettingsTab />);
    expect(host.querySelector('#colore-foglio')).not.toBeNull();
    click(button('Colore libero'));
    expect(layout().paperMode).toBe('color');
    click(button('Foglio scuro'));
    expect(layout()).toMatchObject({ paperMode: 'color', paperColor: '#1E2128' });
    expect(host.textContent).toContain('Foglio scuro: il testo diventa chiaro per restare leggibile.');
    const preview = host.querySelector<HTMLElement>('.paper-preview')!;
    expect(preview.style.background).toBe('rgb(30, 33, 40)');
    expect(preview.style.color).toBe('rgb(236, 233, 225)');
  });

  it('sets a temperature, back to neutral on a double click, and names it', () => {
    openThesis({ layout: { paperMode: 'temperature', paperTemperature: 0 } });
    show(<PageSettingsTab />);
    const slider = byLabel('Temperatura del foglio in kelvin');
    expect(slider.value).toBe('5000');
    typeInto(slider, '2700');
    expect(layout().paperTemperature).toBe(2700);
    expect(host.textContent).toContain('2700 K · molto calda');
    act(() => void slider.dispatchEvent(new MouseEvent('dblclick', { bubbles: true })));
    expect(layout().paperTemperature).toBe(6500);
    expect(host.textContent).toContain('6500 K · neutra');
  });

  it('shows the printing hint only while the colour goes into exports', () => {
    openThesis({ layout: { paperMode: 'temperature' } });
    show(<PageSettingsTab />);
    const hint = 'Stampa colori e immagini di sfondo';
    expect(host.textContent).not.toContain(hint);
    click(field('Usa questo colore anche'));
    expect(layout().paperInExport).toBe(true);
    expect(host.textContent).toContain(hint);
    click(button('Bianco'));
    expect(host.textContent).not.toContain(hint);
  });
});

describe('page tab', () => {
  it('marks "incluso" exactly on the fonts the front end carries', () => {
    const carried = new Set(Array.from(fs.readFileSync('assets/fonts.css', 'utf8').matchAll(/@fontsource(?:-variable)?\/([\w-]+)\//g), (m) => m[1]));
    show(<PageSettingsTab />);
    const marked = Array.from(host.querySelectorAll('.font-card'))
      .filter((card) => card.querySelector('.font-card-badge')?.textContent === 'incluso')
      .map((card) => FONTS.find((font) => card.textContent?.includes(font.label))!.label.toLowerCase().replace(/ /g, '-'));
    expect(new Set(marked)).toEqual(carried);
  });

  it('chooses a font and warns about a font of the system', () => {
    show(<PageSettingsTab />);
    expect(host.textContent).toContain('Times New Roman è un font di sistema');
    click(host.querySelectorAll<HTMLButtonElement>('.font-card')[1]);
    expect(meta().font).toBe('garamond');
    expect(host.textContent).not.toContain('è un font di sistema');
    expect(host.querySelectorAll('.font-card')[1].getAttribute('aria-checked')).toBe('true');
  });

  it('offers sizes with a decimal comma and counts the words of a page', () => {
    show(<PageSettingsTab />);
    const size = field<HTMLSelectElement>('Corpo del testo (pt)');
    expect(Array.from(size.options, (o) => o.text)).toEqual(['10 pt', '10,5 pt', '11 pt', '11,5 pt', '12 pt', '13 pt', '14 pt']);
    typeInto(size, '14');
    typeInto(field<HTMLSelectElement>('Interlinea'), '2');
    expect(meta()).toMatchObject({ fontSize: 14, lineHeight: 2 });
    expect(host.textContent).toContain('circa 182 parole');
  });

  it.each([
    ['', 3],
    ['0.5', 3],
    ['6.5', 3],
    ['1.8', 1.8],
  ])('keeps only margins from 1 to 6 cm: %j typed leaves %s', (typed, stored) => {
    show(<PageSettingsTab />);
    const margin = field('Margine interno / rilegatura (cm)');
    typeInto(margin, typed);
    expect(layout().marginInner).toBe(stored);
    leave(margin);
    expect(margin.value).toBe(String(stored));
  });
});

describe('headers tab', () => {
  const token = (label: string) => click(Array.from(host.querySelectorAll('button')).find((b) => b.textContent === label)!);

  it('adds a placeholder to the field used last, after a space, the left header before any', () => {
    openThesis({ layout: { headerLeft: '', footerRight: 'pag.' } });
    show(<HeadersSettingsTab />);
    token('Titolo tesi');
    expect(layout().headerLeft).toBe('{titolo}');
    const footerRight = host.querySelectorAll<HTMLInputElement>('.template-row')[1].querySelectorAll('input')[2];
    act(() => footerRight.focus());
    token('N. pagina');
    expect(layout().footerRight).toBe('pag. {pagina}');
    expect(layout().headerLeft).toBe('{titolo}');
  });

  it('previews an odd page with the placeholders filled in', () => {
    openThesis({ meta: { title: 'Campagne venete' }, layout: { headerLeft: '{titolo}', headerRight: '{capitolo}', footerCenter: '{pagina} di {pagine}' } });
    show(<HeadersSettingsTab />);
    const bands = Array.from(host.querySelectorAll('.page-preview-band'), (band) => Array.from(band.children, (slot) => slot.textContent));
    expect(bands).toEqual([
      ['Campagne venete', '', '2. Stato dell’arte'],
      ['', '14 di 96', ''],
    ]);
  });
});

describe('dedication and goals tabs', () => {
  it('stores the dedication, the place of the acknowledgements and the contents switch', () => {
    show(<DedicationSettingsTab />);
    typeInto(field<HTMLTextAreaElement>('Dedica'), 'A Lia');
    typeInto(field<HTMLSelectElement>('Posizione dei ringraziamenti'), 'end');
    click(field('Includi l’indice'));
    expect(meta()).toMatchObject({ dedication: 'A Lia', acknowledgementsPosition: 'end', includeToc: false });
  });

  it('stores a word goal only when it is a number of zero or more, and the delivery date', () => {
    show(<GoalsSettingsTab />);
    const goal = field('Obiettivo di parole');
    typeInto(goal, '30000');
    typeInto(goal, '-5');
    typeInto(goal, '');
    expect(meta().wordGoal).toBe(30000);
    typeInto(field('Data di consegna'), '2027-03-15');
    expect(meta().deadline).toBe('2027-03-15');
  });
});

describe('a frozen thesis', () => {
  it.each([
    ['page', <PageSettingsTab key="page" />],
    ['headers', <HeadersSettingsTab key="headers" />],
    ['dedication', <DedicationSettingsTab key="dedication" />],
    ['goals', <GoalsSettingsTab key="goals" />],
  ])('shows the %s tab without taking edits', (_, tab) => {
    openThesis({ frozen: true, layout: { paperMode: 'color' } });
    show(tab);
    const controls = Array.from(host.querySelectorAll<HTMLInputElement>('input, select, textarea, button'));
    expect(controls.length).toBeGreaterThan(0);
    for (const control of controls) expect(control.disabled || control.readOnly, control.outerHTML).toBe(true);
    for (const slider of host.querySelectorAll('[role="slider"]')) expect(slider.getAttribute('aria-disabled')).toBe('true');
  });
});
