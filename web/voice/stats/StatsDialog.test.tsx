// @vitest-environment jsdom
process.env.TZ = 'Europe/Rome';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createProject, newChapter } from '../../document/newProject';
import { useAppStore } from '../../document/store';
import { StatsDialog } from './StatsDialog';

// The preview paginates with a real layout engine; here only what the dialog hands it matters.
const preview = vi.hoisted(() => ({ props: null as null | { title: string; html: string; css: string; onClose: () => void } }));
vi.mock('../../export/PrintPreview', () => ({
  PrintPreview: (props: typeof preview.props) => {
    preview.props = props;
    return null;
  },
}));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let host: HTMLDivElement;
let root: Root;
const text = () => host.textContent ?? '';
const button = (label: string) => [...host.querySelectorAll('button')].find((b) => b.textContent?.includes(label))!;
const headings = () => [...host.querySelectorAll('h3')].map((h) => h.textContent);

function open(secondary: string[]) {
  const project = createProject({ title: 'La città', languages: { primary: 'it', secondary } });
  const chapter = { ...newChapter('Primo', true), content: { type: 'doc', content: [{ type: 'paragraph', attrs: { id: 'p1' }, content: [{ type: 'text', text: 'Testo della tesi.' }] }] } };
  useAppStore.getState().load({ ...project, chapters: [chapter] }, '/tmp/t.scriptor');
  useAppStore.setState({ dialog: 'stats' });
  act(() => root.render(<StatsDialog />));
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(2026, 10, 4, 12));
  host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  preview.props = null;
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
  useAppStore.getState().close();
  vi.useRealTimers();
});

describe('statistics dialog', () => {
  it('shows no pills or language table for a thesis in one language', () => {
    open([]);
    expect(host.querySelector('[role="dialog"]')!.getAttribute('aria-label')).toBe('Statistiche');
    expect(host.querySelector('[aria-label="Lingua delle statistiche"]')).toBeNull();
    expect(text()).not.toContain('Tutte le lingue');
    expect(text()).toContain('La città · iniziata il 4 novembre 2026');
    expect(text()).toContain('Parole nel tempo');
  });

  it('switches to a translation with the pills, hiding the timeline card', () => {
    open(['en']);
    const pills = [...host.querySelectorAll('.stats-pill')].map((pill) => pill.textContent);
    expect(pills).toEqual(['Italiano · principale', 'Inglese']);
    expect(text()).toContain('Tutte le lingue');
    act(() => button('Inglese').click());
    expect(text()).toContain('Tempo di correzione');
    expect(text()).not.toContain('Parole nel tempo');
    expect(text()).not.toContain('Dalla creazione alla rilegatura');
    act(() => (host.querySelector('.stats-table tbody tr') as HTMLElement).click());
    expect(text()).toContain('Parole nel tempo');
  });

  it('shows the four data tables instead of the charts', () => {
    open([]);
    act(() => button('Tabelle dati').click());
    expect(headings()).toEqual(expect.arrayContaining(['Giorni della settimana', 'Ore del giorno', 'Mesi', 'Capitoli']));
    expect(host.querySelectorAll('.stats-tables table')).toHaveLength(4);
    expect(host.querySelector('.chart-card')).toBeNull();
    act(() => button('Grafici').click());
    expect(host.querySelector('.chart-card')).not.toBeNull();
  });

  it('opens the report in the print preview and comes back on closing it', async () => {
    open([]);
    await act(async () => button('Esporta PDF').click());
    await vi.waitFor(() => expect(preview.props).not.toBeNull());
    expect(preview.props!.title).toBe('Statistiche — anteprima PDF');
    expect(preview.props!.html).toContain('class="report-data"');
    expect(preview.props!.css).toContain('size: A4');
    act(() => preview.props!.onClose());
    expect(useAppStore.getState().dialog).toBe('stats');
  });

  it('closes with Chiudi', () => {
    open([]);
    act(() => (host.querySelector('[aria-label="Chiudi"]') as HTMLElement).click());
    expect(useAppStore.getState().dialog).toBeNull();
  });
});
