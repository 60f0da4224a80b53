// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createProject } from '../../../document/newProject';
import { useAppStore } from '../../../document/store';
import { startActivityTracker } from './activityTracker';

const store = () => useAppStore.getState();
const secondsOf = (buckets: Record<string, { s: number }> = {}) => Object.values(buckets).reduce((sum, b) => sum + b.s, 0);
const thesisSeconds = () => secondsOf(store().project!.stats.buckets);
const key = () => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'a' }));

let stop: () => void;
let hidden = false;
let focused = true;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 10, 4, 10));
  hidden = false;
  focused = true;
  vi.spyOn(document, 'hidden', 'get').mockImplementation(() => hidden);
  vi.spyOn(document, 'hasFocus').mockImplementation(() => focused);
  store().load(createProject({ languages: { primary: 'it', secondary: ['en'] } }), '/tmp/t.scriptor');
  stop = startActivityTracker();
});
afterEach(() => {
  stop();
  store().close();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

/** A key every 5 s for a minute. */
function typeForAMinute() {
  for (let t = 0; t < 12; t++) {
    key();
    vi.advanceTimersByTime(5_000);
  }
  key();
}

describe('activity tracker', () => {
  it('books typing and at most four ticks of the silence after it', () => {
    typeForAMinute();
    const typed = thesisSeconds();
    expect(typed).toBe(60);
    vi.advanceTimersByTime(10 * 60_000);
    expect(thesisSeconds() - typed).toBeGreaterThan(0);
    expect(thesisSeconds() - typed).toBeLessThanOrEqual(60);
  });

  it.each([
    ['hidden', () => { hidden = true; }],
    ['unfocused', () => { focused = false; }],
  ])('books nothing while the window is %s', (_, hide) => {
    hide();
    typeForAMinute();
    expect(thesisSeconds()).toBe(0);
  });

  it.each(['paste', 'drop'])('counts a %s as input', (type) => {
    window.dispatchEvent(new Event(type));
    vi.advanceTimersByTime(15_000);
    expect(thesisSeconds()).toBe(15);
  });

  it('books the time of a secondary view to that language', () => {
    useAppStore.setState({ viewLang: 'en' });
    typeForAMinute();
    expect(thesisSeconds()).toBe(0);
    expect(secondsOf(store().project!.stats.byLang.en?.buckets)).toBe(60);
  });

  it('stops listening and ticking', () => {
    stop();
    typeForAMinute();
    expect(thesisSeconds()).toBe(0);
  });
});
