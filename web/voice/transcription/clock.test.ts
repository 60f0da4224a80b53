import { describe, expect, it } from 'vitest';
import { formatClock } from './clock';

describe('recording times', () => {
  it.each([[0, '00:00'], [65.9, '01:05'], [3599, '59:59'], [3661, '01:01:01'], [-5, '00:00'], [Number.NaN, '00:00']])(
    'formatClock(%d) is %s', (seconds, expected) => expect(formatClock(seconds)).toBe(expected));
});
