// @vitest-environment jsdom
// The paginator's queue: pages follow each other without a frame while their slice lasts, and
// the window gets a frame as soon as a slice is used up.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { slicedTick } from './paginate';

const microtasks = () => new Promise<void>((resolve) => setImmediate(resolve));
/** A frame comes, then the task after it and the promises it settles. */
async function nextFrame() {
  await vi.advanceTimersByTimeAsync(20);
  await microtasks();
}

describe('slicedTick', () => {
  beforeEach(() => void vi.useFakeTimers({ toFake: ['performance', 'requestAnimationFrame', 'setTimeout', 'Date'] }));
  afterEach(() => void vi.useRealTimers());

  it.each([
    { name: 'runs the next page at once within the slice', elapsed: 10, runsWithoutFrame: true },
    { name: 'waits for a frame once the slice is used up', elapsed: 60, runsWithoutFrame: false },
  ])('$name', async ({ elapsed, runsWithoutFrame }) => {
    const tick = slicedTick(50);
    vi.advanceTimersByTime(elapsed);
    const task = vi.fn();
    tick(task);
    await microtasks();
    expect(task).toHaveBeenCalledTimes(runsWithoutFrame ? 1 : 0);
    await nextFrame();
    expect(task).toHaveBeenCalledTimes(1);
  });

  it('starts a new slice after the frame', async () => {
    const tick = slicedTick(50);
    vi.advanceTimersByTime(60);
    tick(() => undefined);
    await nextFrame();
    const next = vi.fn();
    tick(next);
    await microtasks();
    expect(next).toHaveBeenCalledTimes(1);
  });
});
